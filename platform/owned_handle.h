// A handle of the system's (an open file or folder, a loaded library, a held
// lock) owned by one object at a time and given back once, by the last to
// hold it: the one movable type behind File, OpenFolder, SharedLibrary and
// StationLock.
#ifndef VELLUMIX_PLATFORM_OWNED_HANDLE_H_
#define VELLUMIX_PLATFORM_OWNED_HANDLE_H_

#include <cstdint>
#include <utility>

namespace vellumix::platform {

// What a handle is, and so how it is given back.
enum class HandleKind { kFile, kFolder, kLibrary, kLock };

// Gives a handle of that kind back to the system; each platform file
// defines it. Nothing is reported: nothing can be done about a refusal.
void ReleaseHandle(HandleKind kind, std::intptr_t handle);

template <HandleKind kKind>
class OwnedHandle {
 public:
  static constexpr std::intptr_t kNone = -1;

  OwnedHandle() = default;
  explicit OwnedHandle(std::intptr_t handle) : handle_(handle) {}
  ~OwnedHandle() { Reset(); }
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.handle_, kNone));
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  bool held() const { return handle_ != kNone; }
  std::intptr_t get() const { return handle_; }
  // The handle, no longer owned: for a call that gives it back itself.
  std::intptr_t Release() { return std::exchange(handle_, kNone); }
  void Reset(std::intptr_t handle = kNone) {
    if (handle_ != kNone) ReleaseHandle(kKind, handle_);
    handle_ = handle;
  }

 private:
  std::intptr_t handle_ = kNone;
};

}  // namespace vellumix::platform

#endif  // VELLUMIX_PLATFORM_OWNED_HANDLE_H_
