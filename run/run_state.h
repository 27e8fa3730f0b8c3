// The state of one run: every record the run shares between its steps.
// A run handles one message from start to end; nothing survives it but files.
#ifndef VELLUMIX_RUN_RUN_STATE_H_
#define VELLUMIX_RUN_RUN_STATE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pending_file.h"
#include "platform/platform.h"
#include "platform/stream.h"
#include "run/host_text.h"

namespace vellumix {

// Thrown wherever the run ends early; main() catches it and exits with 0.
// Open streams close themselves and pending files remove themselves on the
// way out.
struct RunEnds {};
[[noreturn]] void EndRun();

struct MessageHeader {
  std::string TYPE;
  std::string TO;
  std::string ADDRESS;
  std::string SUBJECT;
  std::string MID;
};

struct DateStamp {
  std::string YYYY, YY, MMM, MM, DD, HH, NN, SS;
};

struct ConverterSettings {
  std::string TemplatePath;
  bool TemplateChosen = false;
  bool Triggered = false;
  bool TRIGGER = true;
  bool SYSTEM = false;
  bool ASCII = false;
  bool COPY = false;
  bool CONVERT = true;
  bool SectionActive = false;
  bool NEWLINE = false;
  bool PARAGRAPH = true;
};

struct StationProfile {
  std::string MYCALL;
  std::string FIRSTNAME;   // $1STNAME
  std::string SECONDNAME;  // $2NDNAME
  std::string QTH;
  std::string QRA;
  std::string WAB;
  std::string BBS;
  std::string VERSION;     // $PROGRAM_VERSION
  bool loaded = false;
};

struct PublishedFile {
  std::string name;
  std::string description;
  std::string folder;
  std::int32_t time = 0;
};

struct RunState {
  std::string MessagePath;
  std::string HomeDir;  // ends with a separator, or empty for the current folder
  platform::StationLock Lock;

  platform::InputStream MessageStream;
  MessageHeader Header;
  std::int64_t ClockReading = 0;
  DateStamp Stamp;
  ConverterSettings Settings;
  std::string TemplateName;
  StationProfile Profile;
  std::int32_t NameClock = 0;

  // The page, under a temporary name until it replaces the message.
  platform::PendingFile Page;
  // Where the page's text goes: the page's own stream in a run.
  platform::OutputStream* PageFile = nullptr;
  // Set when any stream feeding the page failed: such a page never replaces
  // the message.
  bool PageFailed = false;
  // Fragment files open at once, and fragments brought in so far, while the
  // page is copied.
  int FragmentDepth = 0;
  int FragmentExpansions = 0;

  std::string SevenPlusPart;
  std::string SevenPlusFileName;
  PublishedFile Published;
};

// HomeDir followed by a relative path in the host's form.
std::string HomePath(const RunState& state, std::string_view relative);

}  // namespace vellumix

#endif  // VELLUMIX_RUN_RUN_STATE_H_
