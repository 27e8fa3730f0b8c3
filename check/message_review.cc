// What a run would do with one message: the run itself, as a forecast that
// writes nothing, tells what it decided; nothing here works it out again.
#include <cmath>
#include <cstdio>

#include "check/review.h"
#include "check/forecast_effects.h"
#include "platform/platform.h"
#include "platform/stream.h"

namespace vellumix::check {
namespace {

// A run takes its home from the message's path, not from HOME. A path with
// blanks reaches the run whole either way the host passes it: in quotes, or
// unquoted with its blank and more after it.
void CompareHomes(const Station& station, std::string_view message, const std::string& file, Findings& findings) {
  const std::string run_home = StationOfMessage(message).home_dir;
  auto run_id = platform::IdentifyFolder(run_home.empty() ? "." : run_home);
  auto given_id = platform::IdentifyFolder(station.home_dir.empty() ? "." : station.home_dir);
  if (!run_id || !given_id || *run_id != *given_id)
    findings.Attention(file, 0,
                       "a run takes its home folder from the message's path (" +
                           (run_home.empty() ? std::string(".") : run_home) + "), which is not HOME: this review uses HOME");
}

// How the run ends is the operator's business where it fails, and where a
// first 7plus part is announced nowhere: the operator meant it to be.
bool EndNeedsAttention(const RunEnd& end) {
  return IsFailure(end.outcome) || end.outcome == Outcome::kNothingToAnnounce;
}

// What a byte costs on a packet channel: eight data bits, a start and a
// stop bit.
constexpr double kBitsPerByte = 10;

std::string Seconds(double seconds) {
  char text[32];
  if (seconds < 10) {
    std::snprintf(text, sizeof text, "%.1fs", seconds);
  } else if (seconds < 120) {
    std::snprintf(text, sizeof text, "%.0fs", seconds);
  } else {
    std::snprintf(text, sizeof text, "%.0fmin%02.0fs", std::floor(seconds / 60), std::fmod(seconds, 60));
  }
  return text;
}

// The bytes of a file as they lie on the disk.
std::optional<std::uint64_t> FileBytes(std::string_view path) {
  platform::InputStream in = platform::InputStream::Open(path, platform::Mode::kBinary);
  if (!in.is_open()) return std::nullopt;
  std::uint64_t bytes = 0;
  std::string piece;
  while (in.ReadPiece(piece, 64 * 1024)) bytes += piece.size();
  return bytes;
}

// On a shared 1200-baud channel, what a page costs everyone.
void TellAirTime(const std::string& file, std::optional<std::uint64_t> message_bytes, std::size_t page_bytes,
                 Findings& findings) {
  const double bits = static_cast<double>(page_bytes) * kBitsPerByte;
  std::string text = "the page is " + std::to_string(page_bytes) + " bytes";
  if (message_bytes) text += ", the message " + std::to_string(*message_bytes);
  text += ": on the air about " + Seconds(bits / 1200) + " at 1200 baud, " + Seconds(bits / 9600) +
          " at 9600 baud (a byte takes 10 bits on the channel)";
  findings.Note(file, 0, text);
}

}  // namespace

void ReviewMessage(std::string_view home, std::string_view message, Findings& findings, std::string* page) {
  const Station station = StationAt(home);
  const std::string file = ShownPath(station, message);
  CompareHomes(station, message, file, findings);
  std::string made;
  RunEnd end = ForecastRun(home, message, findings, &made);
  if (end.outcome == Outcome::kConverted) {
    TellAirTime(file, FileBytes(message), made.size(), findings);
    if (page != nullptr) *page = std::move(made);
  }
  // A conversion and an announcement have told their own last step.
  if (end.outcome == Outcome::kConverted || end.outcome == Outcome::kAnnounced) return;
  if (EndNeedsAttention(end)) {
    findings.Attention(end.file, end.line, end.detail);
  } else {
    findings.Note(end.file, end.line, end.detail);
  }
}

}  // namespace vellumix::check
