// Buffered streams with the host's text mode done here, so that every
// platform reads and writes the host's files alike: reading turns CR LF into
// LF, passes a lone CR, and ends at the first Ctrl-Z; writing turns every LF
// into CR LF. Binary mode changes nothing.
#ifndef VELLUMIX_PLATFORM_STREAM_H_
#define VELLUMIX_PLATFORM_STREAM_H_

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace vellumix::platform {

enum class Mode { kText, kBinary };

class InputStream {
 public:
  static constexpr int kEnd = -1;

  // An unopened stream when the file cannot be opened.
  static InputStream Open(std::string_view path, Mode mode = Mode::kText);

  bool is_open() const { return file_.is_open(); }

  // The next character as 0..255, or kEnd at the end of the text or on an
  // error (Failed() tells which).
  int Get();

  // Reads like the C line reader with a buffer of `limit` bytes: at most
  // limit-1 characters, stopping after a line feed. False when nothing was
  // read because the text had ended. The piece may hold NUL bytes.
  bool ReadPiece(std::string& piece, std::size_t limit);

  // Back to the first byte, the end and error states cleared.
  void Rewind();

  bool Failed() const { return failed_; }
  void Close() { file_ = File(); }

 private:
  int NextRaw();
  int PeekRaw();
  bool Fill();

  File file_;
  Mode mode_ = Mode::kText;
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};

class OutputStream {
 public:
  // Creates the file (an existing one is emptied); unopened on failure.
  static OutputStream Create(std::string_view path, Mode mode = Mode::kText);

  OutputStream() = default;
  OutputStream(OutputStream&&) noexcept = default;
  OutputStream& operator=(OutputStream&&) noexcept = default;
  ~OutputStream() { Close(); }

  bool is_open() const { return file_.is_open(); }
  void Put(char c);
  void Write(std::string_view text);

  // Flushes and closes; false if any write, the flush or the close failed.
  // Safe to call more than once; later calls report the same outcome.
  bool Close();
  bool Failed() const { return failed_; }

 private:
  void Flush();

  File file_;
  Mode mode_ = Mode::kText;
  std::unique_ptr<char[]> buffer_;
  std::size_t len_ = 0;
  bool failed_ = false;
};

}  // namespace vellumix::platform

#endif  // VELLUMIX_PLATFORM_STREAM_H_
