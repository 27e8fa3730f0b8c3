// A file made read-only for one test, as an operator makes one: the
// read-only mark on Windows, no write permission on POSIX. The superuser
// writes such a file all the same, so there the file is also mounted
// read-only over itself (Linux); where neither can be had, made() is false
// and the test skips. Undone however the test ends.
#ifndef VELLUMIX_TESTS_SUPPORT_READ_ONLY_FILE_H_
#define VELLUMIX_TESTS_SUPPORT_READ_ONLY_FILE_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/mount.h>
#endif

namespace vellumix::testing {

#ifdef __linux__
// A mount of the test's own, taken away however the test ends; `mounted`
// is false where the system refuses (no privilege), and the test skips.
class Mount {
 public:
  // A small memory file system on `folder`.
  static Mount Tmpfs(const std::string& folder, std::string_view size) {
    Mount m;
    m.target_ = folder;
    m.mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + std::string(size)).c_str()) == 0;
    return m;
  }
  // The file itself, read-only even for the superuser.
  static Mount ReadOnly(const std::string& file) {
    Mount m;
    m.target_ = file;
    m.mounted_ = mount(file.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) == 0;
    if (m.mounted_ && mount(nullptr, file.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) m.Undo();
    return m;
  }
  Mount() = default;
  Mount(Mount&& other) noexcept
      : target_(std::exchange(other.target_, std::string())), mounted_(std::exchange(other.mounted_, false)) {}
  Mount& operator=(Mount&&) = delete;
  ~Mount() { Undo(); }
  bool mounted() const { return mounted_; }

 private:
  void Undo() {
    if (mounted_) umount2(target_.c_str(), MNT_DETACH);
    mounted_ = false;
  }
  std::string target_;
  bool mounted_ = false;
};
#endif

class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(std::string path) : path_(std::move(path)) {
#ifdef _WIN32
    made_ = SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_READONLY) != 0;
#else
    made_ = chmod(path_.c_str(), 0444) == 0;
    if (made_ && access(path_.c_str(), W_OK) == 0) {
#ifdef __linux__
      mount_.emplace(Mount::ReadOnly(path_));
      made_ = mount_->mounted();
#else
      made_ = false;
#endif
    }
#endif
  }
  ~ReadOnlyFile() { Undo(); }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  bool made() const { return made_; }
  // Writable again, as the operator mends it.
  void Undo() {
#ifdef _WIN32
    SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
#else
#ifdef __linux__
    mount_.reset();
#endif
    chmod(path_.c_str(), 0644);
#endif
  }

 private:
  std::string path_;
  bool made_ = false;
#ifdef __linux__
  std::optional<Mount> mount_;
#endif
};

}  // namespace vellumix::testing

#endif  // VELLUMIX_TESTS_SUPPORT_READ_ONLY_FILE_H_
