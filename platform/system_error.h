// What a refused platform call tells: the system's own code and words, and
// the file it was about. The operator reads the words in the run's reason
// (vellumix-check), so they are the system's, in the user's language where
// the system has one ("access is denied", "no space left on device").
#ifndef VELLUMIX_PLATFORM_SYSTEM_ERROR_H_
#define VELLUMIX_PLATFORM_SYSTEM_ERROR_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellumix::platform {

struct SystemError {
  int code = 0;        // errno, or GetLastError on Windows; 0 where the layer itself refused
  std::string words;   // the system's text for the code, first letter lower-case, no final stop
  std::string path;    // as the caller named it

  // "path: words", or the words alone where no path is known.
  std::string Describe() const;
  // Whether the system found no such file or folder: ENOENT or ENOTDIR on
  // POSIX, ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND on Windows.
  bool NotFound() const;
};

// The error of the system call that just failed, with the system's words
// (errno and strerror; GetLastError and FormatMessageW, in the station's
// Windows-1252 text).
SystemError LastSystemError(std::string_view path);
// The same for a code already saved.
SystemError SystemErrorOf(int code, std::string_view path);
// A refusal of the layer's own, with no system call behind it (a device
// name, a folder where a file was wanted).
SystemError RefusedByLayer(std::string_view path, std::string_view words);
// A refusal of the layer's own for a file or folder that is not there,
// NotFound() as the system's would be, in words of its own.
SystemError NotFoundByLayer(std::string_view path, std::string_view words);
// The system's words for each error NotFound() takes, as SystemErrorOf
// gives them: how a reason written earlier on this system tells one.
std::vector<std::string> NotFoundWords();

// Whether a call failed, and why. Tested as the bool it replaces.
class Status {
 public:
  Status() = default;
  Status(SystemError error) : error_(std::move(error)) {}  // NOLINT: a failure converts
  static Status Ok() { return Status(); }

  explicit operator bool() const { return !error_; }
  bool ok() const { return !error_; }
  // Meaningful on failure only.
  const SystemError& error() const { return error_ ? *error_ : kNone; }
  std::string Describe() const { return error().Describe(); }

 private:
  static inline const SystemError kNone{};
  std::optional<SystemError> error_;
};

// A value, or why there is none. Tested and read as the optional it
// replaces.
template <typename T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}               // NOLINT: a value converts
  Result(SystemError error) : error_(std::move(error)) {}     // NOLINT: a failure converts

  explicit operator bool() const { return value_.has_value(); }
  bool has_value() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& value() { return value_.value(); }
  const T& value() const { return value_.value(); }
  template <typename U>
  T value_or(U&& other) const {
    return value_.value_or(std::forward<U>(other));
  }
  const SystemError& error() const { return error_; }
  // Two results are alike where their values are: a failure is none.
  friend bool operator==(const Result& a, const Result& b) { return a.value_ == b.value_; }
  // For a caller that needs only the value.
  operator std::optional<T>() const& { return value_; }   // NOLINT
  operator std::optional<T>() && { return std::move(value_); }  // NOLINT

 private:
  std::optional<T> value_;
  SystemError error_;
};

}  // namespace vellumix::platform

#endif  // VELLUMIX_PLATFORM_SYSTEM_ERROR_H_
