// What a run would do with one message: the run itself, as a forecast that
// writes nothing, tells what it decided; nothing here works it out again.
// Then the faults of the station that this message meets.
#include <cmath>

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
  const std::string shown_home = run_home.empty() ? std::string(".") : run_home;
  if (!run_id || !given_id || *run_id != *given_id)
    NeedsAttention(findings, file, 0,
                   "a run takes its home folder from the message's path (" + shown_home +
                       "), which is not HOME: this review uses HOME",
                   "give " + shown_home + " as HOME, or check a message that lies in HOME's mail folder")
        .Is(FindingKind::kCheckArguments);
}

// How the run ends is the operator's business where it fails, and where a
// first 7plus part is announced nowhere: the operator meant it to be.
bool EndNeedsAttention(const RunEnd& end) {
  return IsFailure(end.outcome) || end.outcome == Outcome::kNothingToAnnounce;
}

bool EndsWell(const RunEnd& end) {
  return end.outcome == Outcome::kConverted || end.outcome == Outcome::kAnnounced;
}

// What the run recorded, as it would happen: a change to the station is
// told only when the run gets to make it, since a failure after it undoes
// it (a report written before a page that never goes out is thrown away).
void TellRecord(const Findings& record, const RunEnd& end, Findings& findings) {
  for (const Finding& f : record.all()) {
    if (f.changes_station && !EndsWell(end)) continue;
    findings.Add(f);
  }
}

// What a byte costs on a packet channel: eight data bits, a start and a
// stop bit.
constexpr double kBitsPerByte = 10;
// Longer than this at 1200 baud, a page holds a shared channel too long.
constexpr double kLongOnTheAir = 10 * 60;

// "under 1 s", "40 s", "12 min 5 s", "2 h 5 min".
std::string Duration(double seconds) {
  const long whole = std::lround(seconds);
  if (seconds < 0.5) return "under 1 s";
  if (whole < 60) return std::to_string(whole) + " s";
  if (whole < 3600) {
    const long rest = whole % 60;
    return std::to_string(whole / 60) + " min" + (rest == 0 ? "" : " " + std::to_string(rest) + " s");
  }
  const long minutes = (whole + 30) / 60;
  const long rest = minutes % 60;
  return std::to_string(minutes / 60) + " h" + (rest == 0 ? "" : " " + std::to_string(rest) + " min");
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
  text += ": on the air about " + Duration(bits / 1200) + " at 1200 baud, " + Duration(bits / 9600) +
          " at 9600 baud";
  if (bits / 1200 > kLongOnTheAir) {
    NeedsAttention(findings, file, 0, text + ", which holds a shared channel a long time",
                   "send a shorter message, or split it into several")
        .Is(FindingKind::kLongOnTheAir);
    return;
  }
  findings.Note(file, 0, text);
}

// Whether a fault of the station is why the run ends where it does: one
// at the file the run ends at, or one about it (a TEMPLATE= line naming the
// template that cannot be opened).
// A first 7plus part found nowhere was looked for where packet.ini's
// PUB_DIR leads: a fault there is why.
bool CausedBy(const Station& station, const Findings& faults, const RunEnd& end) {
  if (end.file.empty()) return false;
  const std::string packet_ini = ShownPath(station, PacketIniPath(station));
  for (const Finding& f : faults.all()) {
    if (platform::EqualIgnoringCase(f.file, end.file) || platform::EqualIgnoringCase(f.names, end.file)) return true;
    if (end.outcome == Outcome::kNothingToAnnounce && platform::EqualIgnoringCase(f.file, packet_ini)) return true;
  }
  return false;
}

}  // namespace

void ReviewMessage(std::string_view home, std::string_view message, Findings& findings, std::string* page) {
  const Station station = StationAt(home);
  const std::string file = ShownPath(station, message);
  CompareHomes(station, message, file, findings);
  Findings record;
  std::string made;
  RunEnd end = ForecastRun(home, message, record, &made);
  TellRecord(record, end, findings);
  if (end.outcome == Outcome::kConverted) {
    TellAirTime(file, FileBytes(message), made.size(), findings);
    if (page != nullptr) *page = std::move(made);
  }
  Findings met;
  TellStationFaultsMet(station, end, record, findings, met);
  // A conversion and an announcement have told their own last step. Where
  // a fault of the station names the file the run ends at, that fault is
  // the cause, told at its own line with what to do, and the end is its
  // consequence.
  if (!EndsWell(end)) {
    if (EndNeedsAttention(end) && !CausedBy(station, met, end)) {
      NeedsAttention(findings, end.file, end.line, end.detail, NextStepAfter(station, end)).Is(FindingKind::kRunEnd);
    } else {
      findings.Note(end.file, end.line, end.detail).Is(FindingKind::kRunEnd);
    }
  }
  for (const Finding& f : met.all()) findings.Add(f);
}

}  // namespace vellumix::check
