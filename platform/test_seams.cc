// The seams' state and the power journal: linked into test builds only, with
// the platform compiled for them (VELLUMIX_TEST_SEAMS).
#include "platform/test_seams.h"

#ifndef VELLUMIX_TEST_SEAMS
#error "test_seams.cc belongs to the test build of the platform (VELLUMIX_TEST_SEAMS)"
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>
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

testing::FaultHook& Hook() {
  static testing::FaultHook hook;
  return hook;
}

// What a power cut would undo, by folded path.
struct PowerJournal {
  bool on = false;
  std::set<std::string> unflushed;  // files whose data is not yet on the disk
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

std::optional<std::string> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::unordered_map<std::intptr_t, std::string>& OpenFiles() {
  static std::unordered_map<std::intptr_t, std::string> files;
  return files;
}

std::string_view OpenFilePath(std::intptr_t handle) {
  auto found = OpenFiles().find(handle);
  return found == OpenFiles().end() ? std::string_view() : std::string_view(found->second);
}

// A file's data written, and flushed to the disk.
void JournalWrite(std::string_view path) {
  if (Journal().on) Journal().unflushed.insert(FoldedPath(path));
}

void JournalSync(std::string_view path) {
  if (Journal().on) Journal().unflushed.erase(FoldedPath(path));
}

}  // namespace

void NoteOpenFile(std::intptr_t handle, std::string_view path) {
  if (Hook() || Journal().on) OpenFiles()[handle] = std::string(path);
}

void NoteClosedFile(std::intptr_t handle) {
  if (!OpenFiles().empty()) OpenFiles().erase(handle);
}

bool FaultInjectedOnFile(testing::Operation op, std::intptr_t handle) {
  return Hook() && FaultInjected(op, OpenFilePath(handle));
}

void JournalFileWrite(std::intptr_t handle) {
  if (Journal().on) JournalWrite(OpenFilePath(handle));
}

void JournalFileSync(std::intptr_t handle) {
  if (Journal().on) JournalSync(OpenFilePath(handle));
}

void JournalMove(std::string_view from, std::string_view to) {
  PowerJournal& journal = Journal();
  if (!journal.on) return;
  std::string source = FoldedPath(from);
  std::string target = FoldedPath(to);
  if (journal.unflushed.erase(source) > 0) journal.unflushed.insert(target);
  journal.changes.push_back({NativePath(from), NativePath(to), ReadWhole(NativePath(to))});
}

void JournalDelete(std::string_view path) {
  PowerJournal& journal = Journal();
  if (!journal.on) return;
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
  PowerJournal journal = std::move(Journal());
  Journal() = PowerJournal{};
  std::error_code ignored;
  for (auto change = journal.changes.rbegin(); change != journal.changes.rend(); ++change) {
    if (change->from.empty()) {  // a deletion: the file is back
      std::ofstream(change->to, std::ios::binary) << *change->replaced;
      continue;
    }
    fs::rename(change->to, change->from, ignored);
    if (change->replaced) std::ofstream(change->to, std::ios::binary) << *change->replaced;
    std::string moved = FoldedPath(change->to);
    if (journal.unflushed.erase(moved) > 0) journal.unflushed.insert(FoldedPath(change->from));
  }
  // What was never flushed is lost; an empty file is the worst a system
  // that does not order its writes leaves.
  for (const std::string& folded : journal.unflushed) {
    std::string native = NativePath(folded);
    if (fs::is_regular_file(native, ignored)) fs::resize_file(native, 0, ignored);
  }
  // The disk changed behind the program's back.
  ForgetFolderListings();
}


void SetClock(std::optional<std::int64_t> seconds) { FixedClock() = seconds; }
void SetFaultHook(FaultHook hook) { Hook() = std::move(hook); }
void SetLockWait(std::optional<std::chrono::milliseconds> wait) { FixedLockWait() = wait; }
void SetOneStepMoveRefused(bool refused) { OneStepMoveRefused() = refused; }
void SetDiskFlushes(bool on) { DiskFlushes() = on; }

const char* OperationName(Operation op) {
  switch (op) {
    case Operation::kOpen: return "open";
    case Operation::kCreate: return "create";
    case Operation::kRead: return "read";
    case Operation::kWrite: return "write";
    case Operation::kSync: return "sync";
    case Operation::kClose: return "close";
    case Operation::kReplace: return "replace";
    case Operation::kMove: return "move";
    case Operation::kDelete: return "delete";
    case Operation::kSetTime: return "set time";
    case Operation::kList: return "list";
    case Operation::kSetCurrentFolder: return "set current folder";
    case Operation::kLoadLibrary: return "load library";
    case Operation::kLock: return "lock";
    case Operation::kQuery: return "query";
  }
  return "?";
}

}  // namespace testing

bool FaultInjected(testing::Operation op, std::string_view path) {
  const auto& hook = Hook();
  return hook && hook(op, path);
}

std::optional<std::int64_t> FixedClockForTesting() { return FixedClock(); }
std::optional<std::chrono::milliseconds> LockWaitForTesting() { return FixedLockWait(); }
bool OneStepMoveRefusedForTesting() { return OneStepMoveRefused(); }
bool DiskFlushSkippedForTesting() { return !DiskFlushes(); }

}  // namespace vellumix::platform
