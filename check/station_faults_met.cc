// The station's faults that one message meets: of the station's own
// findings, those that lie in what the message's run read, as its record
// names it. Nothing here works out again what the run read.
#include "check/review.h"
#include "platform/host_names.h"

namespace vellumix::check {
namespace {

// Told already: a finding of the same kind at the same place, or one at the
// very place where a failing run ends, which is that cause told by the run
// (a template's character that ANSI lacks).
bool AlreadyTold(const Findings& told, const RunEnd& end, const Finding& finding) {
  if (IsFailure(end.outcome) && platform::EqualIgnoringCase(finding.file, end.file) && finding.line == end.line)
    return true;
  for (const Finding& f : told.all())
    if (f.kind != FindingKind::kNone && f.kind == finding.kind && f.line == finding.line &&
        platform::EqualIgnoringCase(f.file, finding.file))
      return true;
  return false;
}

}  // namespace

void ReviewFilesARunReads(const Station& station, Findings& findings) {
  SettingsReview settings = ReviewSettings(station, findings);
  ReviewTemplates(station, settings, findings);
  ReviewProfile(station, findings);
  ReviewLibraryLogs(station, findings);
  ReviewPublicDir(station, findings);
  ReviewEncodings(station, findings);
}

void TellStationFaultsMet(const Station& station, const RunEnd& end, const Explanations& record,
                          const Findings& told, Findings& met) {
  Findings station_findings;
  ReviewFilesARunReads(station, station_findings);
  for (const Finding& f : station_findings.all()) {
    if (!f.attention || !record.ReadWhat(f)) continue;
    if (AlreadyTold(told, end, f) || AlreadyTold(met, end, f)) continue;
    met.Add(f);
  }
}

}  // namespace vellumix::check
