// The clock the tests run at, as faketime takes it and as the platform's
// test clock takes it: one moment, written once.
#ifndef VELLUMIX_TESTS_SUPPORT_TEST_CLOCK_H_
#define VELLUMIX_TESTS_SUPPORT_TEST_CLOCK_H_

#include <cstdint>
#include <string_view>

namespace vellumix::testing {

// The clock the tests run the program at, unless a test names another.
inline constexpr std::string_view kTestClock = "2026-12-16 10:11:12";

// kTestClock in seconds since 1970, worked out by hand: 20803 days to
// 2026-12-16 times 86400, plus 10 h 11 min 12 s.
inline constexpr std::int64_t kTestClockSeconds = 20803LL * 86400 + 10 * 3600 + 11 * 60 + 12;
static_assert(kTestClockSeconds == 1797415872);

}  // namespace vellumix::testing

#endif  // VELLUMIX_TESTS_SUPPORT_TEST_CLOCK_H_
