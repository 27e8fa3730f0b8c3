#include <gtest/gtest.h>

#include "run/host_text.h"

namespace vellumix {
namespace {

struct FoldedSearch {
  std::string text;
  std::string_view part;
};

// Screening finds its marks with ContainsIgnoringCase: each case must give
// the answer of a search in a lower-cased copy.
TEST(ContainsIgnoringCase, AnswersAsASearchInALowerCasedCopy) {
  const FoldedSearch cases[] = {
      {"GO_7+ 001", "go_7+"},
      {"xx Go_Text yy", "go_text"},
      {"<HTML>", "<html>"},
      {"</Html", "</html>"},       // cut short at the end
      {"go_7", "go_7+"},           // shorter than the mark
      {"ggo_text", "go_text"},     // a false start just before
      {"g\xc7O_TEXT", "go_text"},  // a byte above 127 is not a letter
      {std::string("a\0<html>", 8), "<html>"},  // past a NUL
      {"", "<html>"},
      {"anything", ""},
      {"STOP_7+", "stop_7+"},
      {"\xe4<HTML>\xc4", "<html>"},
  };
  for (const FoldedSearch& c : cases)
    EXPECT_EQ(ContainsIgnoringCase(c.text, c.part), Contains(LowerAscii(c.text), c.part)) << c.text;
  EXPECT_TRUE(ContainsIgnoringCase("xGO_TEXT", "go_text"));
  EXPECT_FALSE(ContainsIgnoringCase("go text", "go_text"));
}

}  // namespace
}  // namespace vellumix
