#include "platform/stream.h"

namespace vellumix::platform {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr int kCtrlZ = 0x1A;

}  // namespace

InputStream InputStream::Open(std::string_view path, Mode mode) {
  InputStream stream;
  stream.file_ = File::OpenForReading(path);
  stream.mode_ = mode;
  if (stream.file_.is_open()) stream.buffer_ = std::make_unique<char[]>(kBufferSize);
  return stream;
}

bool InputStream::Fill() {
  if (failed_ || !file_.is_open()) return false;
  std::int64_t got = file_.Read(buffer_.get(), kBufferSize);
  if (got < 0) {
    failed_ = true;
    return false;
  }
  pos_ = 0;
  len_ = static_cast<std::size_t>(got);
  return got > 0;
}

int InputStream::PeekRaw() {
  if (pos_ == len_ && !Fill()) return kEnd;
  return static_cast<unsigned char>(buffer_[pos_]);
}

int InputStream::NextRaw() {
  int c = PeekRaw();
  if (c != kEnd) ++pos_;
  return c;
}

int InputStream::Get() {
  if (ended_) return kEnd;
  int c = NextRaw();
  if (c == kEnd) {
    ended_ = true;
    return kEnd;
  }
  if (mode_ == Mode::kBinary) return c;
  if (c == kCtrlZ) {
    ended_ = true;
    return kEnd;
  }
  if (c == '\r' && PeekRaw() == '\n') {
    ++pos_;
    return '\n';
  }
  return c;
}

bool InputStream::ReadPiece(std::string& piece, std::size_t limit) {
  piece.clear();
  if (limit < 2) return false;
  while (piece.size() < limit - 1) {
    int c = Get();
    if (c == kEnd) break;
    piece.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !piece.empty();
}

void InputStream::Rewind() {
  if (!file_.is_open()) return;
  pos_ = len_ = 0;
  ended_ = false;
  failed_ = !file_.Rewind();
}

OutputStream OutputStream::Create(std::string_view path, Mode mode) {
  OutputStream stream;
  stream.file_ = File::Create(path);
  stream.mode_ = mode;
  if (stream.file_.is_open()) stream.buffer_ = std::make_unique<char[]>(kBufferSize);
  return stream;
}

void OutputStream::Flush() {
  if (len_ == 0) return;
  if (!failed_ && !file_.Write(buffer_.get(), len_)) failed_ = true;
  len_ = 0;
}

void OutputStream::Put(char c) {
  if (!file_.is_open()) return;
  // Room for a CR LF pair.
  if (len_ + 2 > kBufferSize) Flush();
  if (c == '\n' && mode_ == Mode::kText) buffer_[len_++] = '\r';
  buffer_[len_++] = c;
}

void OutputStream::Write(std::string_view text) {
  for (char c : text) Put(c);
}

bool OutputStream::Close() {
  if (file_.is_open()) {
    Flush();
    if (!file_.Close()) failed_ = true;
    file_ = File();
  }
  return !failed_;
}

}  // namespace vellumix::platform
