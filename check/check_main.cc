// vellumix-check: shows the operator what Vellumix will do, and why.
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "check/review.h"
#include "platform/platform.h"
#include "platform/stream.h"

namespace {

constexpr std::string_view kUsage =
    "usage: vellumix-check HOME                      review the station at HOME\n"
    "       vellumix-check HOME MESSAGE              what a run would do with MESSAGE\n"
    "       vellumix-check HOME MESSAGE --page OUT   ... and write its page to OUT\n"
    "       vellumix-check HOME --log [N]            the last N lines of the run journal\n"
    "                                                (20 where N is left off)\n"
    "HOME is Corvina's home folder. Quote a path with blanks, and leave off its\n"
    "last backslash inside the quotes (a \\\" would keep the quote):\n"
    "       vellumix-check \"C:\\Program Files (x86)\\Corvina\"\n"
    "Nothing in the station is changed. Exit status: 0 when nothing needs\n"
    "attention, 1 when something does, 2 for a usage error or a HOME that is\n"
    "no folder.\n";

constexpr int kAllWell = 0;
constexpr int kNeedsAttention = 1;
constexpr int kUsageError = 2;

void Print(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

// The page as the run would put it in place, byte for byte.
bool WritePage(const std::string& path, const std::string& page) {
  vellumix::platform::OutputStream out =
      vellumix::platform::OutputStream::Create(path, vellumix::platform::Mode::kBinary);
  if (!out.is_open()) return false;
  out.Write(page);
  return out.Close();
}

// How many journal lines --log prints, from its optional argument.
std::optional<std::size_t> LinesAsked(int argc, char** argv) {
  constexpr std::size_t kDefaultLines = 20;
  if (argc == 3) return kDefaultLines;
  std::string_view text = argv[3];
  std::size_t count = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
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
  if (argc == 2 && AsksForHelp(argv[1])) {
    Print(stdout, kUsage);
    return kAllWell;
  }
  bool review = argc == 2;
  bool log = (argc == 3 || argc == 4) && std::string_view(argv[2]) == "--log";
  bool message = argc == 3 && !log;
  bool page = argc == 5 && std::string_view(argv[3]) == "--page";
  std::optional<std::size_t> lines = log ? LinesAsked(argc, argv) : std::nullopt;
  if ((!review && !message && !page && !log) || (log && !lines)) {
    Print(stderr, kUsage);
    return kUsageError;
  }
  Findings findings;
  // A command prompt takes the \" of "C:\Corvina\" for a quote inside the
  // argument, which then ends with it.
  std::string home = argv[1];
  if (home.size() > 1 && home.back() == '"' && home.find('"') == home.size() - 1) {
    home.pop_back();
    findings.Note(home, 0,
                  "HOME ended with a \" (a quoted path that ends with a backslash keeps its closing quote at "
                  "a command prompt): taken without it");
  }
  if (!platform::IsFolder(home.empty() ? "." : home)) {
    Print(stdout, "! " + home + ": " + (platform::Exists(home) ? "is no folder" : "does not exist") +
                      ": HOME must be Corvina's home folder\n");
    return kUsageError;
  }
  if (log) {
    const vellumix::Station station = vellumix::StationAt(home);
    std::optional<std::string> tail = JournalTail(station, *lines);
    if (!tail) {
      Print(stdout, vellumix::ShownPath(station, vellumix::JournalPath(station)) + ": no journal yet\n");
      return kAllWell;
    }
    Print(stdout, *tail);
    return kAllWell;
  }
  std::string page_text;
  if (review) {
    Print(stdout, "Vellumix check of the station " + home + "\n");
    ReviewStation(home, findings);
  } else {
    Print(stdout, "What Vellumix would do with " + std::string(argv[2]) + "\n");
    ReviewMessage(home, argv[2], findings, page ? &page_text : nullptr);
    if (page) {
      if (page_text.empty()) {
        findings.Note(argv[4], 0, "not written: the run would make no page of this message");
      } else if (!WritePage(argv[4], page_text)) {
        findings.Attention(argv[4], 0, "cannot be written");
      } else {
        findings.Note(argv[4], 0, "holds the page the run would make");
      }
    }
  }
  Print(stdout, FormatReport(findings));
  return findings.NeedAttention() ? kNeedsAttention : kAllWell;
}
