// The names of the 7plus work files.
#include <gtest/gtest.h>

#include <string>

#include "quail7pl/quail7pl.h"
#include "sevenplus/info_message.h"

namespace vellumix {
namespace {

TEST(SevenPlusInfoFile, Names) {
  struct Case {
    const char* name;
    const char* info;
    const char* encoded;
  };
  const Case cases[] = {
      {"FILE.ZIP", "ILEF.INF", "ILEF.7pl"},
      {"README.TXT", "EADMER.INF", "EADMER.7pl"},
      {"ARC.TAR.GZ", "RCA.INF", "RCA.7pl"},
      {"A.ZIP", "A.INF", "A.7pl"},
      // No "." after the first character: the whole name is rotated.
      {"README", "EADMER.INF", "EADMER.7pl"},
      {"X", "X.INF", "X.7pl"},
      {".PROFILE", "PROFILE..INF", "PROFILE.7pl"},
      {"..X", "..INF", ".7pl"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InfoFileName(c.name), c.info) << c.name;
    EXPECT_EQ(quail7pl::EncodedFileName(InfoFileName(c.name)), c.encoded) << c.name;
  }
}

}  // namespace
}  // namespace vellumix
