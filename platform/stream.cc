/*
 * Moves bytes between a file or string and its reader or writer through a buffer, converting line
 * ends on the way. Reading advances pos_ toward len_ over data_; when they meet, Fill() brings the
 * file's next block, and End() shuts that window until Rewind(). Writing gathers bytes in buffer_,
 * which Flush() hands to the string or file. Write failures are kept in failed_, which Sync() and
 * Close() report.
 */
#include "platform/stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/byte_scan.h"

namespace vellumix::platform {

InputStream InputStream::Open(std::string_view path, Mode mode) {
  InputStream stream;
  stream.file_ = File::OpenForReading(path);
  stream.mode_ = mode;
  if (stream.file_.is_open()) {
    stream.open_ = true;
    stream.buffer_ = std::make_unique<char[]>(kReadBufferSize);
    stream.data_ = stream.buffer_.get();
  }
  return stream;
}

InputStream InputStream::FromText(std::string bytes, Mode mode) {
  InputStream stream;
  stream.open_ = true;
  stream.from_memory_ = true;
  stream.mode_ = mode;
  stream.memory_ = std::move(bytes);
  stream.Rewind();
  return stream;
}

InputStream& InputStream::operator=(InputStream&& other) noexcept {
  if (this != &other) {
    file_ = std::move(other.file_);
    open_ = std::exchange(other.open_, false);
    from_memory_ = other.from_memory_;
    mode_ = other.mode_;
    buffer_ = std::move(other.buffer_);
    memory_ = std::move(other.memory_);
    // A short string's bytes move with it.
    data_ = from_memory_ ? memory_.data() : buffer_.get();
    // The source is left with an empty window, so its inline Get() does not read through data_,
    // which may point at storage it has given up.
    pos_ = std::exchange(other.pos_, 0);
    len_ = std::exchange(other.len_, 0);
    ended_ = other.ended_;
    failed_ = other.failed_;
    fills_ = std::exchange(other.fills_, 0);
    first_fill_ = std::exchange(other.first_fill_, 0);
  }
  return *this;
}

bool InputStream::Fill() {
  if (failed_ || ended_ || from_memory_ || !file_.is_open()) return false;
  std::int64_t got = file_.Read(buffer_.get(), kReadBufferSize);
  if (got < 0) {
    failed_ = true;
    return false;
  }
  pos_ = 0;
  len_ = static_cast<std::size_t>(got);
  // Reads that bring nothing are not counted: a 10-byte file gives a read of 10, then one of 0,
  // and fills_ stays 1, so Rewind() can use the buffer again.
  if (got > 0 && ++fills_ == 1) first_fill_ = len_;
  return got > 0;
}

// The text ends here for good: nothing is read past it until a rewind.
void InputStream::End() {
  ended_ = true;
  // The inline Get() and Buffered() compare pos_ with len_ and do not look at ended_, so the bytes
  // after a Ctrl-Z must be cut off here.
  len_ = pos_;
}

void InputStream::Refill() {
  if (!ended_ && !Fill()) End();
}

int InputStream::GetSlowly() {
  if (ended_) return kEnd;
  if (pos_ == len_ && !Fill()) {
    End();
    return kEnd;
  }
  unsigned char c = static_cast<unsigned char>(data_[pos_++]);
  if (mode_ == Mode::kBinary) return c;
  if (c == kCtrlZ) {
    End();
    return kEnd;
  }
  if (c == '\r') {
    // The CR was the last byte of its block, so its LF may open the next. Fill() sets pos_ to 0,
    // which makes data_[pos_] that block's first byte; with no further block the CR stands alone.
    if (pos_ == len_ && !Fill()) return '\r';
    if (data_[pos_] == '\n') {
      ++pos_;
      return '\n';
    }
  }
  return c;
}

namespace {

// The first line feed, CR or Ctrl-Z of [from, end), or end. All three are
// control bytes, which text seldom holds otherwise (a tab), so those are
// looked for and each one found is then checked.
const char* FindLineEndOrTextMode(const char* from, const char* end) {
  static_assert('\n' < 0x20 && '\r' < 0x20 && 0x1A < 0x20);
  for (;; ++from) {
    from = FindBelow(from, end, 0x20);
    if (from == end || *from == '\n' || *from == '\r' || *from == 0x1A) return from;
  }
}

}  // namespace

bool InputStream::ReadPiece(std::string& piece, std::size_t limit) {
  piece.clear();
  if (limit < 2) return false;
  // With limit 5, "abcdefg\n" comes as "abcd", then "efg\n". In text mode a CR LF counts as one
  // character, since Get() joins the pair before it is added.
  const std::size_t most = limit - 1;
  while (piece.size() < most) {
    std::string_view bytes = Buffered();
    if (bytes.empty()) break;
    const char* from = bytes.data();
    const char* end = from + std::min(bytes.size(), most - piece.size());
    // A line feed ends the piece; what text mode changes goes through Get().
    const char* stop = mode_ == Mode::kText ? FindLineEndOrTextMode(from, end) : FindAnyOf<'\n'>(from, end);
    piece.append(from, stop);
    Skip(static_cast<std::size_t>(stop - from));
    if (stop == end) continue;
    int c = Get();
    if (c == kEnd) break;
    piece.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !piece.empty();
}

void InputStream::Rewind() {
  if (!open_) return;
  ended_ = false;
  pos_ = 0;
  if (from_memory_) {
    data_ = memory_.data();
    len_ = memory_.size();
    failed_ = false;
    return;
  }
  // The first block is still in the buffer, but End() or an empty read may have cut len_: 10 bytes
  // with a Ctrl-Z at index 4 end with len_ 5, and first_fill_ restores 10. The file's position
  // stays after that block, where the next Fill() goes on.
  if (fills_ <= 1 && !failed_) {
    len_ = fills_ == 1 ? first_fill_ : 0;
    return;
  }
  len_ = 0;
  fills_ = 0;
  failed_ = !file_.Rewind();
}

void InputStream::Close() {
  // The file keeps the words of a failure, for whoever tells of it.
  (void)file_.Close();
  open_ = false;
  pos_ = len_ = 0;
}

OutputStream OutputStream::Around(File file, Mode mode) {
  OutputStream stream;
  stream.file_ = std::move(file);
  stream.mode_ = mode;
  if (stream.file_.is_open()) {
    stream.buffer_ = std::make_unique<char[]>(kBufferSize);
    stream.len_ = 0;
  }
  return stream;
}

OutputStream& OutputStream::operator=(OutputStream&& other) noexcept {
  if (this != &other) {
    Close();
    file_ = std::move(other.file_);
    sink_ = std::exchange(other.sink_, nullptr);
    mode_ = other.mode_;
    buffer_ = std::move(other.buffer_);
    len_ = std::exchange(other.len_, kBufferSize);
    failed_ = other.failed_;
  }
  return *this;
}

OutputStream OutputStream::Create(std::string_view path, Mode mode) { return Around(File::Create(path), mode); }

OutputStream OutputStream::CreateNew(std::string_view path, Mode mode) {
  return Around(File::CreateNew(path), mode);
}

OutputStream OutputStream::IntoText(std::string& sink, Mode mode) {
  OutputStream stream;
  stream.sink_ = &sink;
  stream.mode_ = mode;
  stream.buffer_ = std::make_unique<char[]>(kBufferSize);
  stream.len_ = 0;
  return stream;
}

void OutputStream::Flush() {
  if (len_ == 0) return;
  if (sink_ != nullptr) {
    sink_->append(buffer_.get(), len_);
  } else if (!failed_ && !file_.Write(buffer_.get(), len_)) {
    failed_ = true;
  }
  // Emptied even after a failed write: were len_ left at kBufferSize, Append() would copy 0 bytes
  // each turn and never finish.
  len_ = 0;
}

void OutputStream::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    if (len_ == kBufferSize) Flush();
    std::size_t n = std::min(bytes.size(), kBufferSize - len_);
    std::memcpy(buffer_.get() + len_, bytes.data(), n);
    len_ += n;
    bytes.remove_prefix(n);
  }
}

// Takes what Put() leaves: a line feed in binary mode, a full buffer, an unopened stream, or a
// text line feed with one byte free, whose CR and LF then go out in separate flushes.
void OutputStream::PutSlowly(char c) {
  if (!is_open()) return;
  if (c == '\n' && mode_ == Mode::kText) {
    Append("\r\n");
  } else {
    Append(std::string_view(&c, 1));
  }
}

char* OutputStream::RoomSlowly(std::size_t n) {
  if (!is_open()) {
    // Scratch for a writer that does not look whether the stream is open.
    if (buffer_ == nullptr) buffer_ = std::make_unique<char[]>(kBufferSize);
    // len_ stays at kBufferSize here, so a Commit() of one byte or more finds no space and counts
    // nothing.
    return buffer_.get();
  }
  if (kBufferSize - len_ < n) Flush();
  return buffer_.get() + len_;
}

void OutputStream::Write(std::string_view text) {
  if (!is_open()) return;
  if (mode_ == Mode::kBinary) {
    Append(text);
    return;
  }
  while (!text.empty()) {
    std::size_t line_feed = text.find('\n');
    Append(text.substr(0, line_feed));
    if (line_feed == std::string_view::npos) return;
    Append("\r\n");
    text.remove_prefix(line_feed + 1);
  }
}

bool OutputStream::SetLastWriteTime(FileTime time) {
  if (!file_.is_open()) return false;
  Flush();
  return !failed_ && file_.SetLastWriteTime(time);
}

bool OutputStream::Sync() {
  // A stream that never opened has no failure recorded and gives true, here and in Close();
  // is_open() tells that case apart.
  if (!is_open()) return !failed_;
  Flush();
  if (sink_ == nullptr && !failed_ && !file_.Sync()) failed_ = true;
  return !failed_;
}

bool OutputStream::Close() {
  if (file_.is_open() || sink_ != nullptr) {
    Flush();
    if (file_.is_open() && !file_.Close()) failed_ = true;
    sink_ = nullptr;
    // Marks the buffer full again, so that a later Put() goes to PutSlowly(), which drops the
    // character.
    len_ = kBufferSize;
  }
  return !failed_;
}

}  // namespace vellumix::platform
