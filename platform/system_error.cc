/*
 * Makes and classifies errors that no system call need stand behind, with NotFoundCodes() as the
 * one list that decides what counts as missing.
 */
#include "platform/system_error.h"

#include <algorithm>

#include "platform/platform_internal.h"

namespace vellumix::platform {

std::string SystemError::Describe() const {
  if (path.empty()) return words;
  return path + ": " + words;
}

// Code 0 keeps NotFound() false as long as NotFoundCodes() does not list 0.
SystemError RefusedByLayer(std::string_view path, std::string_view words) {
  return SystemError{0, std::string(words), std::string(path)};
}

bool SystemError::NotFound() const {
  const std::span<const int> codes = NotFoundCodes();
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Borrowing the first listed code makes NotFound() true, so that list must not be empty.
SystemError NotFoundByLayer(std::string_view path, std::string_view words) {
  return SystemError{NotFoundCodes().front(), std::string(words), std::string(path)};
}

std::vector<std::string> NotFoundWords() {
  std::vector<std::string> words;
  for (int code : NotFoundCodes()) words.push_back(SystemErrorOf(code, "").words);
  return words;
}

}  // namespace vellumix::platform
