// vellumix-check: the station reviewed with the run's own rules, and what a
// run would do with one message. Nothing here creates, changes or removes a
// file of the station.
#ifndef VELLUMIX_CHECK_REVIEW_H_
#define VELLUMIX_CHECK_REVIEW_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/findings.h"
#include "check/forecast_effects.h"
#include "platform/stream.h"
#include "station/station_layout.h"

namespace vellumix::check {

// Pieces of a text file with the line each starts on, counted as the
// operator counts lines (a piece past 79 characters goes on the same line).
struct NumberedPiece {
  std::string text;
  int line = 0;
  bool continues_line = false;  // the rest of a line longer than a piece
};
std::vector<NumberedPiece> ReadNumberedPieces(platform::InputStream& in, std::size_t limit);

// The templates the settings name, for the template review.
struct SettingsReview {
  std::vector<std::string> named_templates;  // full paths that exist
  // The template [SETUP] names for every message, where it exists: the
  // blank templates then serve no message.
  std::string setup_template;
};
SettingsReview ReviewSettings(const Station& station, Findings& findings);
void ReviewTemplates(const Station& station, const SettingsReview& settings, Findings& findings);
void ReviewProfile(const Station& station, Findings& findings);
void ReviewLibraryLogs(const Station& station, Findings& findings);
void ReviewPublicDir(const Station& station, Findings& findings);
void ReviewFolders(const Station& station, Findings& findings);
// Records of work a cut-off run left for the next run to finish.
void ReviewUnfinishedWork(const Station& station, Findings& findings);
// The run journal: how its runs ended, and the failures among the last 20,
// each marked while its cause stands in the station as it is now, by the
// review of the station's files in `findings` (ReviewStationFiles).
void ReviewJournal(const Station& station, Findings& findings);
// The last `count` runs of the journal, each with why it ended and, where
// its message was left as it came, what to do; marked as ReviewJournal
// marks a failure. Said so where there is no journal, or LOG=NO.
void ReviewJournalRuns(const Station& station, std::size_t count, Findings& findings);
// VELLUMIX.INI, PERSONAL.TXT, packet.ini, templates and fragments saved as
// UTF-8 or UTF-16.
void ReviewEncodings(const Station& station, Findings& findings);
// Loads the encoder library beside the program and has it encode the check
// vector in a scratch folder outside the station.
void ReviewEncoder(Findings& findings);
// The encoder library as this platform names it, where the review tells it.
std::string EncoderFile();

// The station the review is of, as the operator gives HOME: HOME itself
// when it is a station (or lies in none), else the station it lies in
// ("." typed in SERVERS\SEND, a folder of the mail), with a note that says
// which was taken.
struct HomeTaken {
  std::string home;
  std::string note;  // empty where HOME is taken as given
};
HomeTaken FindStation(std::string_view home);
// With no HOME: the station the program lies in
// (HOME\SERVERS\SEND\vellumix-check), else that of the current folder;
// nullopt when neither lies in one.
std::optional<HomeTaken> FindStationWithoutHome();

// The versions of the program and the encoder library beside this check,
// against its own: the three files come from one package.
void ReviewVersions(Findings& findings);
// The program the station runs, where it lies in SERVERS\SEND apart from
// this check: the encoder library beside it, and both versions.
void ReviewInstalledProgram(const Station& station, Findings& findings);

// Everything above but the journal, in that order: what a failure in the
// journal is judged by.
void ReviewStationFiles(const Station& station, Findings& findings);
// Everything above, in that order.
void ReviewStation(std::string_view home, Findings& findings);

// What a run would do with `message`: the run itself, as a forecast that
// writes nothing, and its own record of what it decided and why it ended.
// The page it would make is put in `page` (as its bytes on the disk) when
// it would make one.
void ReviewMessage(std::string_view home, std::string_view message, Findings& findings, std::string* page);

// What the operator does about a run that ended as `end` (a failure, a
// first 7plus part announced nowhere, a message left as it came), in plain
// words; "nothing" after a page or an announcement.
std::string NextStepAfter(const Station& station, const RunEnd& end);

// The review of the files a run reads: settings, templates and fragments,
// PERSONAL.TXT, the library logs, packet.ini and the files' encodings.
void ReviewFilesARunReads(const Station& station, Findings& findings);

// The station's own faults that the message meets, each marked !: those of
// ReviewFilesARunReads that lie in what its run read, as the run's `record`
// names it (the settings lines read, the template and fragments, the
// profile values printed, the library logs, packet.ini). `told` is what the
// check has told of the run so far; each fault met goes into `met`.
void TellStationFaultsMet(const Station& station, const RunEnd& end, const Explanations& record,
                          const Findings& told, Findings& met);

// The names after each "$" of a template or fragment, read as the run
// reads them, with their lines; `found` tells whether the file opened.
struct NamedSpot {
  std::string name;
  int line = 0;
  bool ended_by_dollar = false;  // the "$" after it is written as it stands
};
std::vector<NamedSpot> NamesIn(const std::string& path, bool* found);

}  // namespace vellumix::check

#endif  // VELLUMIX_CHECK_REVIEW_H_
