// The encoder library: beside the program, loadable, and right on the check
// vector of the 7plus format.
#include "check/review.h"
#include "platform/platform.h"
#include "sevenplus/info_message.h"

namespace vellumix::check {
namespace {

constexpr std::string_view kEncoderEntry = "Do7plus";
constexpr std::string_view kCheckFile = "TEST.INF";
// Six lines, 99 bytes with their CR LF.
constexpr std::string_view kCheckText =
    "FILE.ZIP\nHoliday pictures\nHTMLIB\nCORVIN\nGO INFO\nThe quick brown fox jumps over the lazy dog.\n";
// Its encoding, line ends left out; the stop line that follows depends on
// the file's time.
constexpr std::string_view kCheckLines[] = {
    "20676f5f372b2e20303031206f662030303120544553542e494e46202020202030303030303939203030383020303032202837504c55532076322e322920b0b1b22abe3c27",
    "2f544553542e494e462f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2fb0b1b22a7be342",
    "ef5b905cc92cdaa28841bf23c328c4ea65e5aa35374a9560af78d1cc4f993b33cb258f615eaed59263958fa13c9658ab34c9d424eee85287e7a98eab5d9787e8ed46219d73",
    "94b0f33c33a858c1fa88c5a682418d6355c5af4b9e3b5b46dda98eab21b15ec731f0a6758b4b7e26212121212121212121212121212121212121212121212121f8a9218678",
};

std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

// The encoding, as the run reads it back, in a folder of its own outside the
// station; the folder is gone afterwards.
std::optional<std::vector<std::string>> EncodeCheckVector(std::string& problem) {
  platform::Result<std::string> scratch = platform::MakeScratchFolder();
  if (!scratch) {
    problem = "no scratch folder could be made to try the encoder in: " + scratch.error().Describe();
    return std::nullopt;
  }
  InfoEncoding encoding;
  {
    platform::CurrentFolderChange work_folder(*scratch);
    if (work_folder.changed()) {
      encoding = EncodeWorkFile(std::string(kCheckFile), [](platform::OutputStream& out) { out.Write(kCheckText); });
    } else {
      problem = "the scratch folder " + *scratch + " could not be entered: " + work_folder.error().words;
    }
  }
  (void)platform::RemoveFolder(*scratch);
  if (!encoding.encoder) problem = "it does not load now: " + encoding.encoder.error().words;
  if (!encoding.pieces && problem.empty()) problem = "it wrote no encoding of a test file";
  return encoding.pieces;
}

// The first line that differs from the check vector (from 1), 0 when all
// agree.
std::size_t FirstWrongLine(const std::vector<std::string>& pieces) {
  for (std::size_t i = 0; i < std::size(kCheckLines); ++i)
    if (i >= pieces.size() || pieces[i] != FromHex(kCheckLines[i]) + "\n") return i + 1;
  return pieces.size() > std::size(kCheckLines) ? 0 : std::size(kCheckLines) + 1;
}

// The one remedy for an encoder that is missing or broken.
std::string CopyBesideTheProgram(const std::string& file) {
  return "copy " + file + " from the Vellumix package into the folder that holds the program (vellumix and "
         "vellumix-check), in place of any copy there";
}

}  // namespace

std::string EncoderFile() {
  const std::string path = platform::LibraryPathBesideProgram(kEncoderLibrary);
  return path.empty() ? std::string(kEncoderLibrary) : std::string(platform::LastPathElement(path));
}

void ReviewEncoder(Findings& findings) {
  std::string path = platform::LibraryPathBesideProgram(kEncoderLibrary);
  std::string file = EncoderFile();
  platform::Result<platform::SharedLibrary> library = platform::SharedLibrary::Load(kEncoderLibrary);
  // In the words a run that meets it gives, with what that leaves undone.
  if (!library) {
    NeedsAttention(findings, file, 0,
                   std::string(CauseWords(EndCause::kEncoderFailed)) + EncoderNotLoading(library.error()) +
                       ": no 7plus file is announced",
                   CopyBesideTheProgram(file));
    return;
  }
  if (path.empty() || !platform::Exists(path))
    NeedsAttention(findings, file, 0,
                   "the encoder library is not beside the program (" + path +
                       "): the system found one in another folder, which another program may change or take away",
                   CopyBesideTheProgram(file));
  if (platform::Result<void*> entry = library->Symbol(std::string(kEncoderEntry).c_str()); !entry) {
    NeedsAttention(findings, file, 0,
                   "the library is not the 7plus encoder Vellumix needs (it has no Do7plus: " + entry.error().words +
                       "): no 7plus file is announced",
                   CopyBesideTheProgram(file));
    return;
  }
  std::string problem;
  std::optional<std::vector<std::string>> pieces = EncodeCheckVector(problem);
  if (!pieces) {
    NeedsAttention(findings, file, 0, "the encoder loads, but " + problem + ": no 7plus file is announced",
                   "see that the folder for temporary files has room, then check again");
    return;
  }
  if (std::size_t wrong = FirstWrongLine(*pieces); wrong != 0) {
    NeedsAttention(findings, file, 0,
                   "the encoder loads, but its line " + std::to_string(wrong) +
                       " of a test file comes out wrong: announcements would not decode",
                   CopyBesideTheProgram(file));
    return;
  }
  findings.Note(file, 0, "the encoder loads and encodes a test file correctly");
}

}  // namespace vellumix::check
