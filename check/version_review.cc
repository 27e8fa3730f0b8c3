// The program and the encoder library beside this check: an operator who
// copies one new file over an old install has mixed versions, and nothing
// else would tell him.
#include "check/review.h"
#include "platform/host_names.h"
#include "platform/platform.h"
#include "platform/program_file.h"
#include "sevenplus/info_message.h"

namespace vellumix::check {
namespace {

constexpr std::string_view kOwnVersion = VELLUMIX_VERSION;

// The three files, named as they lie beside one another.
std::string CopyAllThree(std::string_view program, std::string_view library) {
  const std::string check = platform::ProgramPath();
  const std::string folder(platform::PathFolder(check));
  return "copy " + std::string(platform::LastPathElement(program)) + ", " +
         std::string(platform::LastPathElement(check)) + " and " + std::string(platform::LastPathElement(library)) +
         " from one Vellumix package into " + (folder.empty() ? std::string("one folder") : folder);
}

// The version of the file at `path`, told at `file` (its name beside this
// check, or its path in the station).
void ReviewVersion(const std::string& path, const std::string& file, std::string_view what,
                   const std::string& copy_all_three, Findings& findings) {
  const std::optional<std::string> version = platform::FileVersion(path);
  if (!version) {
    NeedsAttention(findings, file, 0,
                   std::string(what) + " carries no version of Vellumix: it may not come from the package this "
                                       "check came from",
                   copy_all_three);
  } else if (*version != kOwnVersion) {
    NeedsAttention(findings, file, 0,
                   std::string(what) + " is version " + *version + ", this check " + std::string(kOwnVersion) +
                       ": they come from different packages and may not agree",
                   copy_all_three);
  } else {
    findings.Note(file, 0, std::string(what) + " is version " + *version + ", as this check is");
  }
}

}  // namespace

void ReviewVersions(Findings& findings) {
  const std::string program = platform::ProgramBesideThis("vellumix");
  const std::string library = platform::LibraryPathBesideProgram(kEncoderLibrary);
  if (program.empty() || library.empty()) return;  // the folder of this check is not known
  const std::string copy_all_three = CopyAllThree(program, library);
  if (platform::Exists(program)) {
    ReviewVersion(program, std::string(platform::LastPathElement(program)), "the program", copy_all_three, findings);
  } else {
    findings.Note(std::string(platform::LastPathElement(program)), 0,
                  "the program is not beside this check, in " + std::string(platform::PathFolder(program)) +
                      ": its version is not compared");
  }
  // A library that is missing, or does not load, is told with the encoder.
  if (platform::Exists(library) && platform::SharedLibrary::Load(kEncoderLibrary))
    ReviewVersion(library, std::string(platform::LastPathElement(library)), "the encoder library", copy_all_three,
                  findings);
}

void ReviewInstalledProgram(const Station& station, Findings& findings) {
  const std::string own = platform::ProgramBesideThis("vellumix");
  const std::string beside = platform::LibraryPathBesideProgram(kEncoderLibrary);
  if (own.empty() || beside.empty()) return;
  const std::string folder = JournalFolder(station);
  const std::string program = folder + std::string(platform::LastPathElement(own));
  if (!platform::Exists(program)) return;
  // Reviewed above where this check lies beside it: the same folder, however
  // either path is written (Wine names one folder both "/x" and "Z:\x").
  const platform::Result<platform::FolderId> installed_in = platform::IdentifyFolder(platform::PathFolder(program));
  const platform::Result<platform::FolderId> check_in = platform::IdentifyFolder(platform::PathFolder(own));
  if (!installed_in || !check_in || *installed_in == *check_in) return;
  const std::string library = folder + std::string(platform::LastPathElement(beside));
  const std::string shown_program = ShownPath(station, program);
  if (!platform::Exists(library)) {
    NeedsAttention(findings, ShownPath(station, library), 0,
                   "the encoder library is not beside the program this station runs (" + shown_program +
                       "): its runs announce no 7plus file",
                   "copy " + std::string(platform::LastPathElement(library)) + " from the Vellumix package into " +
                       ShownPath(station, folder))
        .Is(FindingKind::kEncoder);
    return;
  }
  const std::string copy = "copy " + std::string(platform::LastPathElement(program)) + " and " +
                           std::string(platform::LastPathElement(library)) + " from the package this check came "
                           "from into " + ShownPath(station, folder);
  ReviewVersion(program, shown_program, "the program this station runs", copy, findings);
  ReviewVersion(library, ShownPath(station, library), "the encoder library beside it", copy, findings);
}

}  // namespace vellumix::check
