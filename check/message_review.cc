// What a run would do with one message: the run itself, as a forecast that
// writes nothing, tells what it decided; nothing here works it out again.
#include "check/review.h"
#include "driver/run.h"
#include "platform/platform.h"

namespace vellumix::check {
namespace {

// A run takes its home from the message's path, not from HOME.
void CompareHomes(const Station& station, std::string_view message, const std::string& file, Findings& findings) {
  RunState probe;
  FormMessagePath(probe, message);
  if (probe.message.MessagePath != message) {
    findings.Attention(file, 0,
                       "the path holds a blank: the host's command line is cut at its last blank, "
                       "so a run would open " + probe.message.MessagePath);
  }
  const std::string& run_home = probe.station.HomeDir;
  auto run_id = platform::IdentifyFolder(run_home.empty() ? "." : run_home);
  auto given_id = platform::IdentifyFolder(station.HomeDir.empty() ? "." : station.HomeDir);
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

}  // namespace

void ReviewMessage(std::string_view home, std::string_view message, Findings& findings, std::string* page) {
  const Station station = StationAt(home);
  CompareHomes(station, message, ShownPath(station, message), findings);
  RunEnd end = ForecastRun(home, message, findings, page);
  // A conversion and an announcement have told their own last step.
  if (end.outcome == Outcome::kConverted || end.outcome == Outcome::kAnnounced) return;
  if (EndNeedsAttention(end)) {
    findings.Attention(end.file, end.line, end.detail);
  } else {
    findings.Note(end.file, end.line, end.detail);
  }
}

}  // namespace vellumix::check
