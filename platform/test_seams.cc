// The seams' state and the power journal: linked into test builds only, with
// the platform compiled for them (VELLUMIX_TEST_SEAMS).
#include "platform/test_seams.h"

#ifndef VELLUMIX_TEST_SEAMS
#error "test_seams.cc belongs to the test build of the platform (VELLUMIX_TEST_SEAMS)"
#endif

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace vellumix::platform {
namespace {

// The test seams are the only state outside a run's RunState; a test sets
// them, and only a test build has them.
std::optional<std::int64_t>& FixedClock() {
  static std::optional<std::int64_t> clock;
  return clock;
}

std::optional<std::chrono::milliseconds>& FixedLockWait() {
  static std::optional<std::chrono::milliseconds> wait;
  return wait;
}

bool& OneStepMoveRefused() {
  static bool refused = false;
  return refused;
}

// Off by default in tests: what a flush guarantees is modelled by the power
// journal, and the disk's own flush would only cost each sweep its wait.
bool& DiskFlushes() {
  static bool on = false;
  return on;
}

// The system calls of this platform by name, in the table's order.
#define VELLUMIX_SYSTEM_CALL_NAME(name) #name,
#ifdef _WIN32
constexpr const char* kSystemCallNames[] = {VELLUMIX_WINDOWS_SYSTEM_CALLS(VELLUMIX_SYSTEM_CALL_NAME)};
#else
constexpr const char* kSystemCallNames[] = {VELLUMIX_POSIX_SYSTEM_CALLS(VELLUMIX_SYSTEM_CALL_NAME)};
#endif
#undef VELLUMIX_SYSTEM_CALL_NAME
constexpr std::size_t kSystemCalls = std::size(kSystemCallNames);

// Which calls of one system call fail, counted from when the test asked:
// all of them, or only those on one path.
struct SystemCallFaultPlan {
  bool on = false;
  std::optional<std::string> path;  // folded
  int calls = 0;  // counted since the test asked
  int first = 0;
  int count = 0;
  int error = 0;
};

std::array<SystemCallFaultPlan, kSystemCalls>& SystemCallFaults() {
  static std::array<SystemCallFaultPlan, kSystemCalls> plans;
  return plans;
}

testing::SystemCallRule& Rule() {
  static testing::SystemCallRule rule;
  return rule;
}

std::optional<std::size_t> SystemCallIndex(std::string_view name) {
  for (std::size_t i = 0; i < kSystemCalls; ++i)
    if (name == kSystemCallNames[i]) return i;
  return std::nullopt;
}

// What a power cut would undo, by folded path.
struct PowerJournal {
  bool on = false;
  std::set<std::string> unflushed;  // files whose data is not yet on the disk
  // Files appended to: only the bytes past this size are not yet on the disk.
  std::map<std::string, std::uint64_t> appended;
  // A move, or a deletion (an empty `from`), in native paths to undo it.
  struct Change {
    std::string from;
    std::string to;                       // the name it made, or removed
    std::optional<std::string> replaced;  // the bytes of the file it replaced, or removed
  };
  std::vector<Change> changes;  // in order, not yet flushed in their folder
};

PowerJournal& Journal() {
  static PowerJournal journal;
  return journal;
}

// The journal finds files through the platform itself: its calls are not
// the run's, and no test counts or fails them.
bool& JournalAtWork() {
  static bool at_work = false;
  return at_work;
}

struct JournalWork {
  JournalWork() { JournalAtWork() = true; }
  ~JournalWork() { JournalAtWork() = false; }
};

std::optional<std::string> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file's data written, and flushed to the disk.
void JournalWrite(std::string_view path) {
  if (Journal().on) Journal().unflushed.insert(FoldedPath(path));
}

void JournalSync(std::string_view path) {
  if (!Journal().on) return;
  Journal().unflushed.erase(FoldedPath(path));
  Journal().appended.erase(FoldedPath(path));
}

}  // namespace

void JournalFileWrite(std::string_view path) { JournalWrite(path); }

void JournalFileSync(std::string_view path) { JournalSync(path); }

void JournalFileAppend(std::string_view path, std::uint64_t kept) {
  PowerJournal& journal = Journal();
  if (!journal.on) return;
  auto [at, added] = journal.appended.emplace(FoldedPath(path), kept);
  if (!added) at->second = std::min(at->second, kept);
}

void JournalMove(std::string_view from, std::string_view to) {
  PowerJournal& journal = Journal();
  if (!journal.on) return;
  JournalWork work;
  std::string source = FoldedPath(from);
  std::string target = FoldedPath(to);
  // The file under the name is now another, whose data the move brings.
  journal.appended.erase(target);
  if (journal.unflushed.erase(source) > 0) journal.unflushed.insert(target);
  journal.changes.push_back({NativePath(from), NativePath(to), ReadWhole(NativePath(to))});
}

void JournalDelete(std::string_view path) {
  PowerJournal& journal = Journal();
  if (!journal.on) return;
  JournalWork work;
  std::string native = NativePath(path);
  // Whether its data was flushed stays noted: a file that comes back comes
  // back as the disk held it.
  if (std::optional<std::string> bytes = ReadWhole(native)) journal.changes.push_back({"", native, std::move(bytes)});
}

void JournalFolderSync(std::string_view folder) {
  PowerJournal& journal = Journal();
  if (!journal.on) return;
  std::string folded = FoldedPath(folder);
  std::erase_if(journal.changes, [&](const PowerJournal::Change& change) {
    return FoldedPath(PathFolder(change.to)) == folded;
  });
}

namespace testing {

void StartPowerJournal() {
  Journal() = PowerJournal{};
  Journal().on = true;
}

void CutPower() {
  namespace fs = std::filesystem;
  JournalWork work;
  PowerJournal journal = std::move(Journal());
  Journal() = PowerJournal{};
  std::error_code ignored;
  for (auto change = journal.changes.rbegin(); change != journal.changes.rend(); ++change) {
    if (change->from.empty()) {  // a deletion: the file is back
      std::ofstream(change->to, std::ios::binary) << *change->replaced;
      continue;
    }
    // A move the system refused (the journal is told before the call) never
    // happened: its source is still there.
    if (fs::exists(change->from, ignored)) continue;
    fs::rename(change->to, change->from, ignored);
    if (change->replaced) std::ofstream(change->to, std::ios::binary) << *change->replaced;
    std::string moved = FoldedPath(change->to);
    if (journal.unflushed.erase(moved) > 0) journal.unflushed.insert(FoldedPath(change->from));
  }
  // What was never flushed is lost; an empty file is the worst a system
  // that does not order its writes leaves. An append loses what it added.
  for (const auto& [folded, kept] : journal.appended) {
    std::string native = NativePath(folded);
    if (journal.unflushed.count(folded) == 0 && fs::is_regular_file(native, ignored) &&
        fs::file_size(native, ignored) > kept)
      fs::resize_file(native, kept, ignored);
  }
  for (const std::string& folded : journal.unflushed) {
    std::string native = NativePath(folded);
    if (fs::is_regular_file(native, ignored)) fs::resize_file(native, 0, ignored);
  }
  // The disk changed behind the program's back.
  ForgetFolderListings();
}


bool FailSystemCall(std::string_view name, int nth, int error, int count) {
  const std::optional<std::size_t> call = SystemCallIndex(name);
  if (!call) return false;
  SystemCallFaults()[*call] = SystemCallFaultPlan{true, std::nullopt, 0, nth, count, error};
  return true;
}

bool FailSystemCallOn(std::string_view name, std::string_view path, int nth, int error, int count) {
  const std::optional<std::size_t> call = SystemCallIndex(name);
  if (!call) return false;
  SystemCallFaults()[*call] = SystemCallFaultPlan{true, FoldedPath(path), 0, nth, count, error};
  return true;
}

void SetSystemCallRule(SystemCallRule rule) { Rule() = std::move(rule); }

void ClearSystemCallFaults() {
  SystemCallFaults() = {};
  Rule() = nullptr;
}

std::vector<std::string> SystemCallNames() { return {std::begin(kSystemCallNames), std::end(kSystemCallNames)}; }

void SetClock(std::optional<std::int64_t> seconds) { FixedClock() = seconds; }
void SetLockWait(std::optional<std::chrono::milliseconds> wait) { FixedLockWait() = wait; }
void SetOneStepMoveRefused(bool refused) { OneStepMoveRefused() = refused; }
void SetDiskFlushes(bool on) { DiskFlushes() = on; }

}  // namespace testing

int SystemCallFault(SystemCall call, std::string_view path) {
  if (JournalAtWork()) return 0;
  const std::size_t index = static_cast<std::size_t>(call);
  if (const testing::SystemCallRule& rule = Rule())
    if (const int error = rule(kSystemCallNames[index], path); error != 0) return error;
  SystemCallFaultPlan& plan = SystemCallFaults()[index];
  if (!plan.on || (plan.path && FoldedPath(path) != *plan.path)) return 0;
  ++plan.calls;
  return plan.calls >= plan.first && plan.calls < plan.first + plan.count ? plan.error : 0;
}

std::optional<std::int64_t> FixedClockForTesting() { return FixedClock(); }
std::optional<std::chrono::milliseconds> LockWaitForTesting() { return FixedLockWait(); }
bool OneStepMoveRefusedForTesting() { return OneStepMoveRefused(); }
bool DiskFlushSkippedForTesting() { return !DiskFlushes(); }

}  // namespace vellumix::platform
