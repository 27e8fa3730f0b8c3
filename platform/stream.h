// Buffered streams with the host's text mode done here, so that every
// platform reads and writes the host's files alike: reading turns CR LF into
// LF, passes a lone CR, and ends at the first Ctrl-Z; writing turns every LF
// into CR LF. Binary mode changes nothing.
//
// A stream reads a file or a string, and writes a file or into a string: the
// text rules are the same either way, so that logic is tested without a disk.
#ifndef VELLUMIX_PLATFORM_STREAM_H_
#define VELLUMIX_PLATFORM_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"

namespace vellumix::platform {

enum class Mode { kText, kBinary };

// A file stream reads this many bytes at a time: a CR LF pair may lie
// across two reads.
inline constexpr std::size_t kReadBufferSize = 64 * 1024;

class InputStream {
 public:
  static constexpr int kEnd = -1;

  // An unopened stream when the file cannot be opened.
  static InputStream Open(std::string_view path, Mode mode = Mode::kText);
  // Reads `bytes` as if they were a file's.
  static InputStream FromText(std::string bytes, Mode mode = Mode::kText);

  InputStream() = default;
  InputStream(InputStream&& other) noexcept { *this = std::move(other); }
  InputStream& operator=(InputStream&& other) noexcept;

  bool is_open() const { return open_; }
  Mode mode() const { return mode_; }

  // The next character as 0..255, or kEnd at the end of the text or on an
  // error (Failed() tells which).
  int Get() {
    if (pos_ < len_) {
      unsigned char c = static_cast<unsigned char>(data_[pos_]);
      if (c != '\r' && c != kCtrlZ) {
        ++pos_;
        return c;
      }
      // The host's line end, when both its bytes are in the buffer.
      if (c == '\r' && mode_ == Mode::kText && len_ - pos_ >= 2 && data_[pos_ + 1] == '\n') {
        pos_ += 2;
        return '\n';
      }
    }
    return GetSlowly();
  }

  // The bytes ahead as they lie in the buffer, for reading in bulk: the
  // buffer is filled first when it is used up, so they are empty only at the
  // end of the file (or on an error). Text mode is not applied to them: a
  // reader takes a CR or a Ctrl-Z with Get(), which applies it, and any
  // other byte as it stands. Valid until the next read; Skip(n) takes the
  // first n of them.
  std::string_view Buffered() {
    if (pos_ == len_) Refill();
    return std::string_view(data_ + pos_, len_ - pos_);
  }
  void Skip(std::size_t n) { pos_ += n; }

  // Reads like the C line reader with a buffer of `limit` bytes: at most
  // limit-1 characters, stopping after a line feed. False when nothing was
  // read because the text had ended. The piece may hold NUL bytes.
  bool ReadPiece(std::string& piece, std::size_t limit);

  // Back to the first byte, the end and error states cleared.
  void Rewind();
  // For a stream not read yet: reading starts at byte `offset` as the file
  // holds it (past its end, the text is empty). The bytes before it are not
  // read, so text mode does not see them: the offset should begin a line.
  void SkipTo(std::uint64_t offset);

  bool Failed() const { return failed_; }
  // Why the file could not be opened or read: the system's words.
  const SystemError& error() const { return file_.error(); }
  void Close();

 private:
  static constexpr unsigned char kCtrlZ = 0x1A;

  int GetSlowly();
  bool Fill();
  void Refill();
  void End();

  File file_;
  bool open_ = false;
  bool from_memory_ = false;
  Mode mode_ = Mode::kText;
  std::unique_ptr<char[]> buffer_;
  std::string memory_;
  const char* data_ = nullptr;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool ended_ = false;
  bool failed_ = false;
  // Reads from the file that brought bytes since it was opened or rewound,
  // and how many the first brought: while the buffer still holds them all,
  // a rewind reads nothing again (a short file is read once, however often
  // it is rewound).
  int fills_ = 0;
  std::size_t first_fill_ = 0;
};

// Sees every byte a stream writes as it goes out to the file or string, in
// order, as written (text mode applied): what is counted in the bytes can
// be counted without reading them back.
class ByteWatcher {
 public:
  virtual void See(std::string_view bytes) = 0;

 protected:
  ~ByteWatcher() = default;
};

class OutputStream {
 public:
  // Creates the file (an existing one is emptied); unopened on failure.
  static OutputStream Create(std::string_view path, Mode mode = Mode::kText);
  // Creates the file only where no file of the name exists.
  static OutputStream CreateNew(std::string_view path, Mode mode = Mode::kText);
  // Appends what is written to `sink`, which must outlive the stream.
  static OutputStream IntoText(std::string& sink, Mode mode = Mode::kText);

  OutputStream() = default;
  OutputStream(OutputStream&& other) noexcept { *this = std::move(other); }
  OutputStream& operator=(OutputStream&& other) noexcept;
  ~OutputStream() { Close(); }

  bool is_open() const { return file_.is_open() || sink_ != nullptr; }

  // From now on every byte that leaves the buffer, those buffered already
  // included, is shown to `watcher` (nullptr: to none). It must outlive the
  // watch.
  void Watch(ByteWatcher* watcher) { watcher_ = watcher; }

  void Put(char c) {
    if (c != '\n' && len_ < kBufferSize) {
      buffer_[len_++] = c;
      return;
    }
    if (c == '\n' && mode_ == Mode::kText && kBufferSize - len_ >= 2) {
      buffer_[len_] = '\r';
      buffer_[len_ + 1] = '\n';
      len_ += 2;
      return;
    }
    PutSlowly(c);
  }
  void Write(std::string_view text);

  // For writing in bulk: room for `n` bytes (at most kMostRoom) at the end
  // of the buffer, what it held written out first where there is less. The
  // bytes put there are written once Commit counts them, as they stand:
  // text mode is not applied to them, so a line end put there is put as
  // LineEnd() gives it. On an unopened stream the room is scratch and Commit
  // drops what it holds.
  static constexpr std::size_t kMostRoom = 16 * 1024;
  char* Room(std::size_t n) {
    // An unopened stream keeps its buffer full: the slow way finds scratch.
    if (len_ < kBufferSize && kBufferSize - len_ >= n) return buffer_.get() + len_;
    return RoomSlowly(n);
  }
  void Commit(std::size_t n) {
    if (kBufferSize - len_ >= n) len_ += n;
  }
  // A line feed as this stream writes it.
  std::string_view LineEnd() const { return mode_ == Mode::kText ? "\r\n" : "\n"; }

  // Writes out what is buffered and sets the file's last-write time.
  bool SetLastWriteTime(FileTime time);
  // Puts everything written so far on the disk; false if that, or any
  // write before it, failed.
  bool Sync();
  // Flushes and closes; false if any write, the flush or the close failed.
  // Safe to call more than once; later calls report the same outcome.
  bool Close();
  bool Failed() const { return failed_; }
  // Why the file could not be created or written: the system's words.
  const SystemError& error() const { return file_.error(); }

 private:
  static constexpr std::size_t kBufferSize = 64 * 1024;
  static_assert(kMostRoom <= kBufferSize);

  static OutputStream Around(File file, Mode mode);
  void PutSlowly(char c);
  char* RoomSlowly(std::size_t n);
  void Append(std::string_view bytes);
  void Flush();

  File file_;
  std::string* sink_ = nullptr;
  ByteWatcher* watcher_ = nullptr;
  Mode mode_ = Mode::kText;
  std::unique_ptr<char[]> buffer_;
  // Full while nothing is open, so that Put always takes the slow way then.
  std::size_t len_ = kBufferSize;
  bool failed_ = false;
};

}  // namespace vellumix::platform

#endif  // VELLUMIX_PLATFORM_STREAM_H_
