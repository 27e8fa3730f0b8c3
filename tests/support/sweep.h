// How much of a sweep a test build takes. Under the sanitizers each run
// costs many times what it does natively, while what a sweep's points show
// (whole files, no litter) does not depend on the build: the native phase
// takes every point, the sanitizer phase an even sample of them, enough for
// the sanitizers to see every kind of step.
#ifndef VELLUMIX_TESTS_SUPPORT_SWEEP_H_
#define VELLUMIX_TESTS_SUPPORT_SWEEP_H_

#include <vector>

namespace vellumix::testing {

#ifdef VELLUMIX_SANITIZED
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

// The points 0 to count - 1: every one natively; under the sanitizers
// every `sample`-th, and the last, so that a sweep still ends where the
// whole run does.
inline std::vector<int> SweepPoints(int count, int sample) {
  const int stride = kSanitized ? sample : 1;
  std::vector<int> points;
  for (int point = 0; point < count; point += stride) points.push_back(point);
  if (count > 0 && points.back() != count - 1) points.push_back(count - 1);
  return points;
}

}  // namespace vellumix::testing

#endif  // VELLUMIX_TESTS_SUPPORT_SWEEP_H_
