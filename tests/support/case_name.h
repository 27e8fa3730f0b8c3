// Names for the cases of a parameterised test, made from each case's
// description, so that a failing case is listed by what it is about.
#ifndef VELLUMIX_TESTS_SUPPORT_CASE_NAME_H_
#define VELLUMIX_TESTS_SUPPORT_CASE_NAME_H_

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace vellumix::testing {

// `description` with every run of other characters turned into one "_"
// (GoogleTest takes letters, digits and "_" only), "_" at the ends dropped.
inline std::string CaseName(std::string_view description) {
  std::string name;
  for (char c : description) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain) {
      name.push_back(c);
    } else if (!name.empty() && name.back() != '_') {
      name.push_back('_');
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "unnamed" : name;
}

// The name generator for INSTANTIATE_TEST_SUITE_P over cases with a `what`.
struct NameFromWhat {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return CaseName(info.param.what);
  }
};

}  // namespace vellumix::testing

#endif  // VELLUMIX_TESTS_SUPPORT_CASE_NAME_H_
