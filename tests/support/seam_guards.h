// The platform's test seams held for one scope: a fixed clock, a fault hook
// and a short lock wait are put back however the test leaves, so that a
// failed assertion never leaves a hook behind for the next test.
#ifndef VELLUMIX_TESTS_SUPPORT_SEAM_GUARDS_H_
#define VELLUMIX_TESTS_SUPPORT_SEAM_GUARDS_H_

#include <chrono>
#include <cstdint>
#include <utility>

#include "platform/test_seams.h"

namespace vellumix::testing {

// kTestClock (2026-12-16 10:11:12) in seconds since 1970, worked out by
// hand: 20803 days to 2026-12-16 times 86400, plus 10 h 11 min 12 s.
inline constexpr std::int64_t kTestClockSeconds = 20803LL * 86400 + 10 * 3600 + 11 * 60 + 12;
static_assert(kTestClockSeconds == 1797415872);

class FixedClock {
 public:
  explicit FixedClock(std::int64_t seconds = kTestClockSeconds) { platform::testing::SetClock(seconds); }
  ~FixedClock() { platform::testing::SetClock(std::nullopt); }
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;
};

class FaultHookGuard {
 public:
  explicit FaultHookGuard(platform::testing::FaultHook hook) { platform::testing::SetFaultHook(std::move(hook)); }
  ~FaultHookGuard() { platform::testing::SetFaultHook(nullptr); }
  FaultHookGuard(const FaultHookGuard&) = delete;
  FaultHookGuard& operator=(const FaultHookGuard&) = delete;
};

class LockWaitGuard {
 public:
  explicit LockWaitGuard(std::chrono::milliseconds wait) { platform::testing::SetLockWait(wait); }
  ~LockWaitGuard() { platform::testing::SetLockWait(std::nullopt); }
  LockWaitGuard(const LockWaitGuard&) = delete;
  LockWaitGuard& operator=(const LockWaitGuard&) = delete;
};

}  // namespace vellumix::testing

#endif  // VELLUMIX_TESTS_SUPPORT_SEAM_GUARDS_H_
