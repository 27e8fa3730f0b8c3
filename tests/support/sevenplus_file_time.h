// The value an info file gives its file's time, worked out by hand for one
// moment, so that the tests do not take it from the code's own constants.
#ifndef VELLUMIX_TESTS_SUPPORT_SEVENPLUS_FILE_TIME_H_
#define VELLUMIX_TESTS_SUPPORT_SEVENPLUS_FILE_TIME_H_

#include <cstdint>

namespace vellumix::testing {

// The host's sum: 315532800 (1970 to 1980, 3652 days of 86400 s), plus
// 31553280 (a year of 365.2 days) for each year since 1980, plus 2629440
// (a twelfth of that) for each month counted from 1, so that January adds
// one and the day adds nothing, plus the time of day in even seconds.
// A file written at 23:05:09 on 3 February 1998:
//   315532800 + 18 x 31553280 + 2 x 2629440 + 23 x 3600 + 5 x 60 + 8
//   = 315532800 + 567959040 + 5258880 + 82800 + 300 + 8 = 888833828.
inline constexpr std::int32_t kAnchorFileTime = 888833828;

}  // namespace vellumix::testing

#endif  // VELLUMIX_TESTS_SUPPORT_SEVENPLUS_FILE_TIME_H_
