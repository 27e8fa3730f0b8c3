#include "platform/system_error.h"

namespace vellumix::platform {

std::string SystemError::Describe() const {
  if (path.empty()) return words;
  return path + ": " + words;
}

SystemError RefusedByLayer(std::string_view path, std::string_view words) {
  return SystemError{0, std::string(words), std::string(path)};
}

}  // namespace vellumix::platform
