#include "platform/platform.h"
#include "platform/platform_internal.h"

#include <utility>

namespace vellumix::platform {
namespace {

// The test seams are the only state outside a run's RunState: the program
// never sets them, so in a real run both stay empty.
std::optional<std::int64_t>& FixedClock() {
  static std::optional<std::int64_t> clock;
  return clock;
}

testing::FaultHook& Hook() {
  static testing::FaultHook hook;
  return hook;
}

}  // namespace

namespace testing {

void SetClock(std::optional<std::int64_t> seconds) { FixedClock() = seconds; }
void SetFaultHook(FaultHook hook) { Hook() = std::move(hook); }

}  // namespace testing

bool FaultInjected(testing::Operation op, std::string_view path) {
  const auto& hook = Hook();
  return hook && hook(op, path);
}

std::optional<std::int64_t> FixedClockForTesting() { return FixedClock(); }

}  // namespace vellumix::platform
