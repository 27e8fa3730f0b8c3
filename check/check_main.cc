// vellumix-check: shows the operator what Vellumix will do, and why.
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/review.h"
#include "platform/console_text.h"
#include "platform/platform.h"
#include "platform/program_file.h"
#include "platform/stream.h"

namespace {

// Turns the command line into one of three jobs: a review of the station, a trial of one message,
// or a look back over the journal. Check settles the form of the arguments before it looks at any
// folder, then finds the station, given or not. The chosen review adds what it learns to one
// Findings object, which is printed as a report at the end and also decides the exit status. A
// trial fills a page in memory, and the file named after --page is written only from that text.
constexpr std::string_view kUsage =
    "usage: vellumix-check [HOME]                    review the station at HOME\n"
    "       vellumix-check HOME MESSAGE              what a run would do with MESSAGE\n"
    "       vellumix-check HOME MESSAGE --page OUT   ... and write its page to OUT\n"
    "       vellumix-check [HOME] --log [N]          the last N runs of the journal, each\n"
    "                                                with why and what to do (20 where N\n"
    "                                                is left off)\n"
    "       vellumix-check --version                 the version\n"
    "HOME is Corvina's home folder, or a folder in it (SERVERS\\SEND, mail); left\n"
    "out, it is the station the check lies in. Quote a path with blanks:\n"
    "       vellumix-check \"C:\\Program Files (x86)\\Corvina\\\"\n"
    "Nothing in the station is changed. Exit status: 0 when nothing needs\n"
    "attention, 1 when something does, 2 for a usage error or a HOME that is\n"
    "no folder.\n";

constexpr int kAllWell = 0;
constexpr int kNeedsAttention = 1;
constexpr int kUsageError = 2;

constexpr std::string_view kVersion = VELLUMIX_VERSION;
// The version, where what(1) finds it in the file.
[[gnu::used]] constexpr char kVersionMarker[] = VELLUMIX_VERSION_MARKER VELLUMIX_VERSION;

void Print(vellumix::platform::StandardStream stream, std::string_view text) {
  vellumix::platform::WriteStandardText(stream, text);
}

// The page as the run would put it in place, byte for byte.
bool WritePage(const std::string& path, const std::string& page) {
  vellumix::platform::OutputStream out =
      vellumix::platform::OutputStream::Create(path, vellumix::platform::Mode::kBinary);
  if (!out.is_open()) return false;
  out.Write(page);
  // The result of Close is the answer, so a failure that shows only there still reaches the
  // operator as a page that cannot be written.
  return out.Close();
}

// How many journal lines --log prints, from its optional argument: the
// arguments from --log on.
std::optional<std::size_t> LinesAsked(const std::vector<std::string>& args) {
  constexpr std::size_t kDefaultLines = 20;
  // The first element is --log itself, so a size of one means that no N was given.
  if (args.size() == 1) return kDefaultLines;
  std::string_view text = args[1];
  std::size_t count = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  // The whole argument must be digits: "5x" stops at the x, short of the end, while "-1", an empty
  // argument and a number too large for size_t come back as errors. "0" is accepted and gives 0.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return count;
}

bool AsksForHelp(std::string_view argument) {
  return argument == "/?" || argument == "-h" || argument == "--help";
}

int Check(const std::vector<std::string>& args) {
  using namespace vellumix::check;
  namespace platform = vellumix::platform;
  using platform::StandardStream;
  // Help and the version count only as the sole argument; with others beside it, "-h" in first
  // place is taken for HOME.
  if (args.size() == 1 && AsksForHelp(args[0])) {
    Print(StandardStream::kOutput, kUsage);
    return kAllWell;
  }
  if (args.size() == 1 && args[0] == "--version") {
    Print(StandardStream::kOutput, "vellumix-check " + std::string(kVersion) + "\n");
    return kAllWell;
  }
  // HOME comes first, where it is given.
  const bool home_given = !args.empty() && args[0] != "--log";
  // What follows HOME, or everything where it is left out: "HOME MESSAGE --page OUT" leaves three
  // elements with the message first, "--log 5" keeps both of its own.
  const std::vector<std::string> rest(args.begin() + (home_given ? 1 : 0), args.end());
  bool review = rest.empty();
  bool log = (rest.size() == 1 || rest.size() == 2) && rest[0] == "--log";
  // "HOME --log" also leaves one element, so the journal has to be ruled out here or --log would
  // be taken for a message.
  bool message = home_given && rest.size() == 1 && !log;
  bool page = home_given && rest.size() == 3 && rest[1] == "--page";
  std::optional<std::size_t> lines = log ? LinesAsked(rest) : std::nullopt;
  // The count can be missing here only when an N was given and refused, so rest[1] exists.
  if (log && !lines) {
    Print(StandardStream::kError, "vellumix-check: --log " + rest[1] +
                                      ": N is how many runs to show, written in digits, as in --log 5\n" +
                                      std::string(kUsage));
    return kUsageError;
  }
  if (!review && !message && !page && !log) {
    Print(StandardStream::kError, kUsage);
    return kUsageError;
  }
  HomeTaken taken;
  if (home_given) {
    const std::string& given = args[0];
    // An empty HOME is tested as the current folder, but goes on to FindStation still empty.
    if (!platform::IsFolder(given.empty() ? "." : given)) {
      Finding wrong{true, given, 0,
                    std::string(platform::Exists(given) ? "is no folder" : "does not exist") +
                        ": HOME must be Corvina's home folder. " + std::string(kWhatToDo) +
                        "give the folder that holds PERSONAL.TXT, in quotes where its path holds a blank."};
      // Printed by itself, without the closing count of a report, since no review has begun.
      Print(StandardStream::kOutput, FormatFinding(wrong));
      return kUsageError;
    }
    taken = FindStation(given);
  } else if (std::optional<HomeTaken> found = FindStationWithoutHome()) {
    taken = *found;
  } else {
    // Neither the check's own folder nor the current one lies in a station.
    Print(StandardStream::kError, kUsage);
    return kUsageError;
  }
  const std::string& home = taken.home;
  Findings findings;
  // Added before any review, so it heads the report.
  if (!taken.note.empty()) findings.Note("", 0, taken.note);
  const std::string version = "Vellumix " + std::string(kVersion);
  if (log) {
    Print(StandardStream::kOutput, version + " journal of the station " + home + "\n");
    ReviewJournalRuns(vellumix::StationAt(home), *lines, findings);
    Print(StandardStream::kOutput, FormatReport(findings));
    return findings.NeedAttention() ? kNeedsAttention : kAllWell;
  }
  std::string message_path = message || page ? rest[0] : home;
  // A MESSAGE given from the home folder ("mail\X63.MSG") while the check
  // runs elsewhere is the home folder's: the current folder holds none.
  if ((message || page) && !platform::Exists(message_path) && platform::IsRelativePath(message_path)) {
    // Joined with the separator the home is written with.
    std::string in_home = home;
    // An empty home gets no separator, which would turn the message into a path from the root.
    // "C:\Corvina" is joined with a backslash, a home without one with a slash.
    if (!in_home.empty() && !vellumix::platform::IsPathSeparator(in_home.back()))
      in_home += home.find('\\') != std::string::npos ? '\\' : '/';
    in_home += message_path;
    // If the message is in neither place, the path stays as the operator typed it.
    if (platform::Exists(in_home)) {
      findings.Note("", 0,
                    "MESSAGE " + message_path + " is not in the current folder: the one in the home folder, " +
                        in_home + ", is taken");
      message_path = in_home;
    }
  }
  std::string page_text;
  if (review) {
    Print(StandardStream::kOutput, version + " check of the station " + home + "\n");
    ReviewStation(home, findings);
  } else {
    Print(StandardStream::kOutput, "What " + version + " would do with " + message_path + "\n");
    // The page text is asked for only with --page; left empty, it means that the run would make no
    // page, and OUT is not touched.
    ReviewMessage(home, message_path, findings, page ? &page_text : nullptr);
    if (page) {
      const std::string& out = rest[2];
      if (page_text.empty()) {
        findings.Note(out, 0, "not written: the run would make no page of this message");
      } else if (!WritePage(out, page_text)) {
        // This finding needs attention, so a page that cannot be written also changes the exit
        // status, unlike the note for a message without a page.
        NeedsAttention(findings, out, 0, "cannot be written",
                       "give a file in a folder that exists and that you may write to");
      } else {
        findings.Note(out, 0, "holds the page the run would make");
      }
    }
  }
  Print(StandardStream::kOutput, FormatReport(findings));
  return findings.NeedAttention() ? kNeedsAttention : kAllWell;
}

}  // namespace

int main(int argc, char** argv) {
  vellumix::platform::QuietSystemErrors();
  // The status is kept while the window waits for Enter, so the pause does not alter what the
  // caller receives.
  const int status = Check(vellumix::platform::CommandLineArguments(argc, argv));
  // Double-clicked, its window would close before a line could be read.
  if (vellumix::platform::AloneInItsConsole()) vellumix::platform::WaitForEnter("Press Enter to close.");
  return status;
}
