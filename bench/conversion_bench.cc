// A whole conversion in-process: a long message rendered into a page with
// fragments, a report, a copy and a re-send, and the page put in place.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "driver/run_message.h"
#include "platform/platform.h"
#include "platform/test_seams.h"

namespace {

namespace fs = std::filesystem;

// Builds a throwaway station under the temporary folder and times RunVellumix on one message file
// at two body sizes. Settings, templates and mail folders are made once. Before each pass, with
// the timer stopped, the message file is written anew and both mail folders are emptied, so what
// an earlier pass left in them does not add to the next one.
void WriteHostText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  for (char c : text) {
    if (c == '\n') out.put('\r');
    out.put(c);
  }
}

std::string Body(std::size_t lines) {
  std::string body;
  for (std::size_t i = 0; i < lines; ++i) {
    body += (i % 7 == 3) ? "> quoted <text> & more of the earlier mail\n" : "A line of the message text, 48 characters long.\n";
    if (i % 10 == 9) body += "\n";
  }
  return body;
}

void BM_ConvertMessage(benchmark::State& state) {
  std::string pattern = (fs::temp_directory_path() / "vlxbench.XXXXXX").string();
  // mkdtemp fills in the X's within the string itself, so the folder's real name is in pattern
  // only after this call.
  if (mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const fs::path home = pattern;
  WriteHostText(home / "PERSONAL.TXT", "$MYCALL=DL0VLX\n$QTH=Lindenfeld\n");
  WriteHostText(home / "SERVERS/SEND/VELLUMIX.INI", "[SETUP]\nSYSTEM=YES\nCOPY=YES\nASCII=YES\n");
  WriteHostText(home / "template/blank00.htm", "<HTML>$HEAD<P>$TEXT</P>$FOOT</HTML>\n");
  WriteHostText(home / "template/HEAD.VLX", "<H1>$SUBJECT</H1><IMG SRC=\"../htmlib/logo.gif\">\n");
  WriteHostText(home / "template/FOOT.VLX", "<I>$MYCALL, $QTH, $DD $MMM $YYYY</I>\n");
  fs::create_directories(home / "mail/send");
  fs::create_directories(home / "mail/receive");
  const std::string message =
      "B\nALL\n@WW\nNews ^.htm\n1_X\n" + Body(static_cast<std::size_t>(state.range(0)));
  const std::string message_path = (home / "mail/x.msg").string();
  vellumix::platform::testing::SetClock(1797415872);

  for (auto _ : state) {
    state.PauseTiming();
    WriteHostText(message_path, message);
    for (const char* folder : {"mail/send", "mail/receive"})
      for (const auto& entry : fs::directory_iterator(home / folder)) fs::remove(entry.path());
    state.ResumeTiming();
    vellumix::RunVellumix(message_path);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * message.size()));
  vellumix::platform::testing::SetClock(std::nullopt);
  fs::remove_all(home);
}
// 100 lines make a body of about 4.7 KB, 40000 lines about 1.9 MB, so the fixed cost of a run can
// be told from the cost per line.
BENCHMARK(BM_ConvertMessage)->Arg(100)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
