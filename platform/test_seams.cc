#include "platform/test_seams.h"

#include <utility>

#include "platform/platform_internal.h"

namespace vellumix::platform {
namespace {

// The test seams are the only state outside a run's RunState: the program
// never sets them, so in a real run they stay empty.
std::optional<std::int64_t>& FixedClock() {
  static std::optional<std::int64_t> clock;
  return clock;
}

std::optional<std::chrono::milliseconds>& FixedLockWait() {
  static std::optional<std::chrono::milliseconds> wait;
  return wait;
}

testing::FaultHook& Hook() {
  static testing::FaultHook hook;
  return hook;
}

}  // namespace

namespace testing {

void SetClock(std::optional<std::int64_t> seconds) { FixedClock() = seconds; }
void SetFaultHook(FaultHook hook) { Hook() = std::move(hook); }
void SetLockWait(std::optional<std::chrono::milliseconds> wait) { FixedLockWait() = wait; }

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

}  // namespace vellumix::platform
