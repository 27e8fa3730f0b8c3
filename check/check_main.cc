// vellumix-check: shows the operator what Vellumix will do, and why.
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/review.h"
#include "platform/platform.h"
#include "platform/stream.h"

namespace {

// Turns the arguments into one of four modes (station review, message review, the same with a page
// file, journal tail) and carries out that one. Help and version are answered first, without a
// HOME; then the shape of the arguments is settled, and then that HOME is a folder. The reviews
// collect into one Findings, which is printed as a single report at the end and decides the exit
// status.
constexpr std::string_view kUsage =
    "usage: vellumix-check HOME                      review the station at HOME\n"
    "       vellumix-check HOME MESSAGE              what a run would do with MESSAGE\n"
    "       vellumix-check HOME MESSAGE --page OUT   ... and write its page to OUT\n"
    "       vellumix-check HOME --log [N]            the last N lines of the run journal\n"
    "                                                (20 where N is left off)\n"
    "       vellumix-check --version                 the version\n"
    "HOME is Corvina's home folder. Quote a path with blanks:\n"
    "       vellumix-check \"C:\\Program Files (x86)\\Corvina\\\"\n"
    "Nothing in the station is changed. Exit status: 0 when nothing needs\n"
    "attention, 1 when something does, 2 for a usage error or a HOME that is\n"
    "no folder.\n";

constexpr int kAllWell = 0;
constexpr int kNeedsAttention = 1;
constexpr int kUsageError = 2;

constexpr std::string_view kVersion = VELLUMIX_VERSION;

void Print(vellumix::platform::StandardStream stream, std::string_view text) {
  vellumix::platform::WriteStandardText(stream, text);
}

// The page as the run would put it in place, byte for byte.
bool WritePage(const std::string& path, const std::string& page) {
  vellumix::platform::OutputStream out =
      vellumix::platform::OutputStream::Create(path, vellumix::platform::Mode::kBinary);
  if (!out.is_open()) return false;
  out.Write(page);
  // A file that opened but did not close well counts as not written.
  return out.Close();
}

// How many journal lines --log prints, from its optional argument.
std::optional<std::size_t> LinesAsked(const std::vector<std::string>& args) {
  constexpr std::size_t kDefaultLines = 20;
  if (args.size() == 2) return kDefaultLines;
  std::string_view text = args[2];
  std::size_t count = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  // The number must take up the whole argument: "20x" stops at the x, "-5" and an empty text do
  // not parse, and a number too large for size_t is an error. Each ends as a usage error in main.
  // "0" is accepted.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return count;
}

bool AsksForHelp(std::string_view argument) {
  return argument == "/?" || argument == "-h" || argument == "--help";
}

}  // namespace

int main(int argc, char** argv) {
  vellumix::platform::QuietSystemErrors();
  using namespace vellumix::check;
  namespace platform = vellumix::platform;
  using platform::StandardStream;
  const std::vector<std::string> args = platform::CommandLineArguments(argc, argv);
  if (args.size() == 1 && AsksForHelp(args[0])) {
    Print(StandardStream::kOutput, kUsage);
    return kAllWell;
  }
  if (args.size() == 1 && args[0] == "--version") {
    Print(StandardStream::kOutput, "vellumix-check " + std::string(kVersion) + "\n");
    return kAllWell;
  }
  // At most one of the four flags is true: one argument is a review, two a message or the journal,
  // three the journal, four a page. With two arguments --log wins over a message file of that
  // name, which can still be given as ./--log.
  bool review = args.size() == 1;
  bool log = (args.size() == 2 || args.size() == 3) && args[1] == "--log";
  bool message = args.size() == 2 && !log;
  bool page = args.size() == 4 && args[2] == "--page";
  std::optional<std::size_t> lines = log ? LinesAsked(args) : std::nullopt;
  // Past this test args holds at least HOME, and a journal request has its line count, so args[0]
  // and *lines can be used below without a further check.
  if ((!review && !message && !page && !log) || (log && !lines)) {
    Print(StandardStream::kError, kUsage);
    return kUsageError;
  }
  Findings findings;
  const std::string& home = args[0];
  // An empty HOME is tested as the current folder, but home itself stays empty in the calls that
  // follow.
  if (!platform::IsFolder(home.empty() ? "." : home)) {
    Finding wrong{true, home, 0,
                  std::string(platform::Exists(home) ? "is no folder" : "does not exist") +
                      ": HOME must be Corvina's home folder. " + std::string(kWhatToDo) +
                      "give the folder that holds PERSONAL.TXT, in quotes where its path holds a blank."};
    Print(StandardStream::kOutput, FormatFinding(wrong));
    return kUsageError;
  }
  // Handled before the heading is printed, so the output is the journal lines alone. A journal
  // that does not exist yet is no fault and exits with 0.
  if (log) {
    const vellumix::Station station = vellumix::StationAt(home);
    std::optional<std::string> tail = JournalTail(station, *lines);
    if (!tail) {
      Print(StandardStream::kOutput,
            vellumix::ShownPath(station, vellumix::JournalPath(station)) + ": no journal yet\n");
      return kAllWell;
    }
    Print(StandardStream::kOutput, *tail);
    return kAllWell;
  }
  const std::string version = "Vellumix " + std::string(kVersion);
  std::string page_text;
  if (review) {
    Print(StandardStream::kOutput, version + " check of the station " + home + "\n");
  } else {
    Print(StandardStream::kOutput, "What " + version + " would do with " + args[1] + "\n");
  }
  // When this stops the other reviews, control still reaches the report below; with --page, OUT is
  // then neither written nor mentioned.
  if (!ReviewHomeFolder(home, findings)) {
    // Every file would be reported missing: the one line says why.
  } else if (review) {
    ReviewStation(home, findings);
  } else {
    ReviewMessage(home, args[1], findings, page ? &page_text : nullptr);
    if (page) {
      // An empty text stands for no page, and OUT is not opened, so a file already there keeps its
      // contents.
      if (page_text.empty()) {
        findings.Note(args[3], 0, "not written: the run would make no page of this message");
      } else if (!WritePage(args[3], page_text)) {
        NeedsAttention(findings, args[3], 0, "cannot be written",
                       "give a file in a folder that exists and that you may write to");
      } else {
        findings.Note(args[3], 0, "holds the page the run would make");
      }
    }
  }
  Print(StandardStream::kOutput, FormatReport(findings));
  return findings.NeedAttention() ? kNeedsAttention : kAllWell;
}
