/*
 * Builds a home folder on the disk for one test, reads and changes files in it, and runs programs
 * against it. File methods take relative names and resolve them through Path, so home_ has to be
 * set before the first write. Run and RunWithArguments fill a ProgramRun and pass it to Start,
 * which is Spawn followed by Wait. Outside Windows, Spawn builds the command line and environment
 * from the ProgramRun and the VELLUMIX_TEST_ variables; on Windows it throws.
 */
#include "tests/support/scratch_station.h"

#include <gtest/gtest.h>

#include "platform/host_names.h"
#include "tests/support/host_line_ends.h"
#include "platform/test_seams.h"

#ifdef _WIN32
#include <random>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; Spawn copies the child's environment from it.
extern char** environ;
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vellumix::testing {
namespace fs = std::filesystem;

namespace {

// A new folder of its own in the temporary folder.
std::string MakeScratchFolder() {
#ifdef _WIN32
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path folder = fs::temp_directory_path() / ("vlx." + std::to_string(random() % 1000000u));
    // False means that the folder already exists and belongs to something else, so another number
    // is tried.
    if (fs::create_directory(folder)) return folder.string();
  }
  throw std::runtime_error("cannot make a scratch folder");
#else
  std::string pattern = (fs::temp_directory_path() / "vlx.XXXXXX").string();
  // mkdtemp writes the name it chose over the X's in place, so `pattern` is the real path
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
#endif
}

}  // namespace

// With "Program Files/Corvina" above, home_ is scratch_ + "Program Files/Corvina/"; otherwise the
// two are equal. Both end with "/", because Path joins by plain appending.
ScratchStation::ScratchStation(std::string_view folders_above) {
  scratch_ = MakeScratchFolder() + "/";
  home_ = scratch_;
  if (!folders_above.empty()) home_ += std::string(folders_above) + "/";
  for (const char* folder : {"mail/send", "mail/receive", "template", "SERVERS/SEND"})
    fs::create_directories(home_ + folder);
  WriteText("PERSONAL.TXT", "$MYCALL=N0CALL\n$1STNAME=Ann\n$QTH=Springfield\n");
}

ScratchStation::~ScratchStation() {
  std::error_code ignored;
  // A test may have taken rights from the home folder, and without them its contents could not be
  // removed. Errors go to `ignored`, since a destructor must not throw.
  fs::permissions(home_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(scratch_, ignored);
}

std::string ScratchStation::Path(std::string_view relative) const {
  std::string path = home_ + std::string(relative);
  // Starts after home_, so only the relative part changes: "mail\x.msg" becomes home_ +
  // "mail/x.msg".
  std::replace(path.begin() + static_cast<std::ptrdiff_t>(home_.size()), path.end(), '\\', '/');
  return path;
}

void ScratchStation::WriteText(std::string_view relative, std::string_view text) const {
  WriteBytes(relative, StoredText(text));
}

// Stores the bytes as given, replacing an existing file and making the folders above it. A file
// that cannot be opened throws, so a test does not go on without its input.
void ScratchStation::WriteBytes(std::string_view relative, std::string_view bytes) const {
  fs::path path = Path(relative);
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
  // WriteBytes, MakeFolder and Remove each make this call last, once the disk has changed.
  platform::testing::ForgetFolderListings();
}

std::string ScratchStation::ReadBytes(std::string_view relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  // A marker instead of an exception, so that a comparison shows what was wrong; ReadText passes
  // it on unchanged.
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ScratchStation::ReadText(std::string_view relative) const {
  return ReadBackText(ReadBytes(relative));
}

bool ScratchStation::Exists(std::string_view relative) const { return fs::exists(Path(relative)); }

void ScratchStation::MakeFolder(std::string_view relative) const {
  fs::create_directories(Path(relative));
  platform::testing::ForgetFolderListings();
}

void ScratchStation::Remove(std::string_view relative) const {
  // A folder goes with all its contents, and a path that does not exist is no error.
  fs::remove_all(Path(relative));
  platform::testing::ForgetFolderListings();
}

std::vector<std::string> ScratchStation::List(std::string_view relative) const {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be opened gives an empty list. The iterator promises no order, hence the
  // sort below.
  for (const auto& entry : fs::directory_iterator(Path(relative), ec)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> ScratchStation::FilesNamed(platform::OwnFile kind) const {
  std::vector<std::string> found;
  std::error_code ec;
  // Stepping with increment(ec) keeps errors from throwing; the walk then ends with what it has
  // found so far, in no set order.
  for (auto it = fs::recursive_directory_iterator(home_, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (platform::IsOwnFileName(it->path().filename().string(), kind)) found.push_back(it->path().lexically_relative(home_).generic_string());
  }
  return found;
}

std::vector<std::string> ScratchStation::PendingFiles() const { return FilesNamed(platform::OwnFile::kTemporary); }

std::vector<std::string> ScratchStation::IntentRecords() const { return FilesNamed(platform::OwnFile::kRecord); }

bool ScratchStation::IsPendingIn(std::string_view path, std::string_view relative) const {
  // Both sides of the comparison go through FoldedPath, so the program's spelling and the test's
  // are compared in the same form.
  std::string folder = platform::FoldedPath(Path(relative));
  return platform::IsOwnFileName(platform::LastPathElement(path), platform::OwnFile::kTemporary) &&
         platform::FoldedPath(platform::PathFolder(path)) == folder;
}

std::string ScratchStation::LastJournalLine() const {
  if (!Exists("SERVERS/SEND/VELLUMIX.LOG")) return "<no journal>";
  std::string journal = ReadText("SERVERS/SEND/VELLUMIX.LOG");
  // Dropped first, or rfind would find the final line end: "a\nb\n" becomes "a\nb", and the text
  // after the last "\n" is "b". A single line has none and is returned whole.
  if (journal.ends_with('\n')) journal.pop_back();
  return journal.substr(journal.rfind('\n') == std::string::npos ? 0 : journal.rfind('\n') + 1);
}

int ScratchStation::Run(std::string_view message, std::string_view clock) const {
  // All of `message` becomes one argument, so text after a blank in it is not split off.
  return RunWithArguments({Path(message)}, clock);
}

int ScratchStation::RunWithArguments(const std::vector<std::string>& arguments, std::string_view clock) const {
  ProgramRun run;
  run.arguments = arguments;
  run.clock = clock;
  return Start(run);
}

#ifdef _WIN32

// Windows has no way to run a program at a clock of the test's choosing, so
// the program's own runs are tested from the Linux test binary, which runs
// vellumix.exe under Wine (scripts/test-windows.sh).
std::string ProgramUnderTest() { return VELLUMIX_EXE; }
std::string CheckProgramUnderTest() { return VELLUMIX_CHECK_EXE; }

std::string TestRunner() { return std::string(); }

int ScratchStation::Start(const ProgramRun& run) const { return Wait(Spawn(run)); }

long ScratchStation::Spawn(const ProgramRun&) const {
  // Start, Run and RunWithArguments end in this exception too, before Wait is reached.
  throw std::runtime_error("running the program needs faketime: run this test from the Linux build "
                           "with VELLUMIX_TEST_RUNNER and VELLUMIX_TEST_EXE set");
}

int ScratchStation::Wait(long) { return -1; }

#else

namespace {

// An unset variable and an empty one look the same to callers; a std::string must not be made from
// a null pointer.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// Tells scripts/test-windows.sh which tests run the program, so that the
// Windows test binary leaves them to the Linux one.
void LogRunningTest() {
  std::string log = Environment("VELLUMIX_TEST_SPAWN_LOG");
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test there is no TestInfo to name. A test that starts several programs adds
  // a line for each.
  if (log.empty() || test == nullptr) return;
  std::ofstream out(log, std::ios::app);
  out << test->test_suite_name() << '.' << test->name() << '\n';
}

}  // namespace

std::string ProgramUnderTest() {
  std::string program = Environment("VELLUMIX_TEST_EXE");
  return program.empty() ? std::string(VELLUMIX_EXE) : program;
}

std::string CheckProgramUnderTest() {
  std::string program = Environment("VELLUMIX_TEST_CHECK_EXE");
  return program.empty() ? std::string(VELLUMIX_CHECK_EXE) : program;
}

std::string TestRunner() { return Environment("VELLUMIX_TEST_RUNNER"); }

// Paths are handed over as they stand: Wine finds /tmp/vlx.1/mail/x.msg on
// its drive for the Linux root, and what the program writes of them stays
// comparable.
int ScratchStation::Start(const ProgramRun& run) const { return Wait(Spawn(run)); }

int ScratchStation::Wait(long process) {
  int status = 0;
  waitpid(static_cast<pid_t>(process), &status, 0);
  // A process ended by a signal has no exit status, so it is reported as shells do: SIGKILL, 9,
  // gives 137.
  if (!WIFEXITED(status)) return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return WEXITSTATUS(status);
}

namespace {

// The faketime wrapper names a semaphore and a shared-memory block after its
// own process id and leaves both behind when it is killed; a later wrapper
// that gets the same id then refuses to start. Those of processes that are
// gone are removed, once per test process.
void RemoveStaleFaketimeLocks() {
  static bool done = false;
  if (done) return;
  done = true;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/dev/shm", ec)) {
    std::string name = entry.path().filename().string();
    // The process id is read from after the last "_": a name ending in "_4711" gives 4711, and one
    // without digits there gives 0.
    std::size_t cut = name.rfind('_');
    if (name.find("faketime_") == std::string::npos || cut == std::string::npos) continue;
    long pid = std::strtol(name.c_str() + cut + 1, nullptr, 10);
    // Signal 0 only asks whether the process exists. ESRCH alone means it is gone; another error,
    // such as EPERM, can come from a live process. Ids of 0 or less are kept out because kill
    // takes them as process groups.
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove(entry.path(), ec);
  }
}

}  // namespace

long ScratchStation::Spawn(const ProgramRun& run) const {
  LogRunningTest();
  if (run.fake_clock) RemoveStaleFaketimeLocks();
  // Unset falls back to the environment, while a runner set to "" means none, even if
  // VELLUMIX_TEST_RUNNER is set.
  std::string runner = run.runner.value_or(TestRunner());
  std::vector<std::string> args;
  // Each part runs the rest of the line, so the order is faketime, runner, program, arguments.
  if (run.fake_clock) args = {"faketime", "-f", run.clock};
  if (!runner.empty()) args.push_back(runner);
  args.push_back(run.program.empty() ? ProgramUnderTest() : run.program);
  args.insert(args.end(), run.arguments.begin(), run.arguments.end());
  std::vector<char*> argv;
  // These pointers reach into `args`, which must not change from here until the process is
  // started.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view entry(*e);
    // Inherited values are left out so that those added below are the only entries of their names.
    if (entry.starts_with("TZ=") || entry.starts_with("ASAN_OPTIONS=") || entry.starts_with("NO_FAKE_STAT="))
      continue;
    env_strings.emplace_back(entry);
  }
  env_strings.push_back("TZ=UTC");
  // File times are what the tests set, not the frozen clock.
  env_strings.push_back("NO_FAKE_STAT=1");
  // libfaketime is preloaded ahead of the sanitizer runtime.
  env_strings.push_back("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0");
  // Taken only after the last push_back: a growing vector moves its strings, and pointers to short
  // ones would dangle.
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Actions run in the child in the order added, so a relative output_file is opened from the
  // working folder. The test process stays where it is.
  if (!run.working_folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.working_folder.c_str());
  if (!run.output_file.empty())
    posix_spawn_file_actions_addopen(&actions, 1, run.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  // The "p" form searches PATH, which is how plain "faketime" is found. The error comes back as
  // the result, not in errno.
  int started = posix_spawnp(&pid, args.front().c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) throw std::runtime_error("cannot start " + args.front());
  // The caller owes a Wait for this id, or the ended child stays in the process table while the
  // test process lives.
  return pid;
}

#endif

std::string ProgramAsBuilt() { return VELLUMIX_EXE; }

std::string Message(std::string_view type, std::string_view to, std::string_view address,
                    std::string_view subject, std::string_view mid, std::string_view body) {
  std::string text;
  for (std::string_view line : {type, to, address, subject, mid}) {
    text.append(line);
    text.push_back('\n');
  }
  // The body goes in as it stands, with no line end added.
  text.append(body);
  return text;
}

std::string Personal(std::string_view subject, std::string_view body) {
  // For subject "Hi" the header is "P\nDL1ABC\n@DB0ABC\nHi\n12_AB\n".
  return Message("P", "DL1ABC", "@DB0ABC", subject, "12_AB", body);
}

// Replaces the whole file, so settings from an earlier call do not remain.
void Settings(const ScratchStation& st, std::string_view text) { st.WriteText("SERVERS/SEND/VELLUMIX.INI", text); }

}  // namespace vellumix::testing
