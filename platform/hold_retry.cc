#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/platform_internal.h"
#include "platform/test_seams.h"

namespace vellumix::platform {
namespace {

// What every call of this process has waited for other programs so far.
std::atomic<std::int64_t> waited_by_process_ms{0};

}  // namespace

#ifdef VELLUMIX_TEST_SEAMS
void testing::ForgetHoldWaits() { waited_by_process_ms = 0; }
#endif

bool HoldRetry::AnotherTry(int code) {
  if (!IsHeldError(code)) return false;
  const std::chrono::milliseconds left_for_call = kCallBound - waited_;
  const std::chrono::milliseconds left_for_process =
      kProcessBound - std::chrono::milliseconds(waited_by_process_ms.load());
  // If no other call draws on the process allowance, one call sleeps 10, 20, 40, 80, 160, 320,
  // four times 400 and a last 270 ms: 2500 in all.
  const std::chrono::milliseconds pause = std::min({pause_, left_for_call, left_for_process});
  if (pause <= std::chrono::milliseconds(0)) return false;
  std::this_thread::sleep_for(pause);
  waited_ += pause;
  waited_by_process_ms += pause.count();
  pause_ = std::min(pause_ * 2, kLongestPause);
  return true;
}

}  // namespace vellumix::platform
