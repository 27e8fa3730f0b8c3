#include "sevenplus/publish.h"

namespace vellumix {

// TODO(7plus publishing): find, describe, encode and queue the file.
void PublishSevenPlusFile(RunState&) {}

}  // namespace vellumix
