// The message file as a run first reads it: screened for 7plus, go_text and
// HTML blocks, then its five header lines and the body rendered as text.
#include <cstdint>

#include "driver/disk_effects.h"
#include "driver/run_message.h"
#include "page/text_rendering.h"
#include "station/mail_files.h"
#include "tests/fuzz/fuzz_support.h"

namespace vellumix::fuzz {
namespace {

// A home folder with its mail folder and nothing else: a first 7plus part
// looks for packet.ini, finds none and ends the run there.
void FreshRun(RunState& state) {
  static const bool made = (MakeScratchFolder("home/mail"), true);
  (void)made;
  state.station.home_dir = ScratchFolder() + "home/";
  state.message.path = state.station.home_dir + "mail/m.msg";
}

bool Screened(RunState& state) {
  try {
    DiskEffects disk;
    ScreenMessage(state.station, state.message, disk, nullptr);
    return true;
  } catch (const RunStopped&) {
    return false;
  }
}

void CheckField(const std::string& field, std::size_t width) {
  FUZZ_CHECK(field.size() < width);
  FUZZ_CHECK(field.find('\0') == std::string::npos);
}

}  // namespace
}  // namespace vellumix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellumix;
  using namespace vellumix::fuzz;
  RunState state;
  FreshRun(state);
  WriteScratchFile("home/mail/m.msg", AsText(data, size));
  bool passed = Screened(state);
  // The header is read whatever the screening decided: its reader must
  // stand any file.
  try {
    ReadMessageHeader(state.station, state.message);
  } catch (const RunStopped& ends) {
    // Only a line too long for its field stops it: the file is there.
    FUZZ_CHECK(ends.end.outcome == Outcome::kHeaderLineTooLong);
    return 0;
  }
  const MessageHeader& h = state.message.header;
  CheckField(h.TYPE, kTypeWidth);
  CheckField(h.TO, kToWidth);
  CheckField(h.ADDRESS, kAddressWidth);
  CheckField(h.SUBJECT, kSubjectWidth);
  CheckField(h.MID, kMidWidth);
  if (passed) {
    std::string page;
    platform::OutputStream out = platform::OutputStream::IntoText(page);
    RenderText(state.message.stream, out, true, true);
    out.Close();
  }
  return 0;
}
