/*
 * Splits a text file into pieces that keep their line numbers, and runs the station's reviews in a
 * fixed order. The settings come first because the template review takes what they name, and the
 * journal comes last because past failures are judged by the findings already gathered.
 */
#include "check/review.h"

#include "platform/platform.h"

namespace vellumix::check {

std::vector<NumberedPiece> ReadNumberedPieces(platform::InputStream& in, std::size_t limit) {
  std::vector<NumberedPiece> pieces;
  std::string text;
  int line = 1;
  bool at_line_start = true;
  while (in.ReadPiece(text, limit)) {
    pieces.push_back({text, line, !at_line_start});
    at_line_start = !text.empty() && text.back() == '\n';
    // A piece without a newline at its end leaves the count alone, so the rest of a long line gets
    // the same number.
    if (at_line_start) ++line;
  }
  return pieces;
}

void ReviewStation(std::string_view home, Findings& findings) {
  const Station station = StationAt(home);
  ReviewStationFiles(station, findings);
  ReviewJournal(station, findings);
}

void ReviewStationFiles(const Station& station, Findings& findings) {
  SettingsReview settings = ReviewSettings(station, findings);
  ReviewTemplates(station, settings, findings);
  ReviewProfile(station, findings);
  ReviewLibraryLogs(station, findings);
  ReviewPublicDir(station, findings);
  ReviewFolders(station, findings);
  ReviewUnfinishedWork(station, findings);
  ReviewEncodings(station, findings);
  ReviewEncoder(findings);
  ReviewVersions(findings);
  ReviewInstalledProgram(station, findings);
}

}  // namespace vellumix::check
