// Where the Windows build looks for the encoder library, and the load a
// Windows without the safe search flags gets (run in-process under Wine).
// The search itself, from the program's folder and never the current one,
// is tested on every platform in platform_test.cc.
#include <gtest/gtest.h>

#ifdef _WIN32

#include <filesystem>
#include <string>

#include "platform/windows/library_search.h"
#include "tests/support/scratch_station.h"

#include <windows.h>

namespace vellumix {
namespace {

namespace fs = std::filesystem;
using platform::windows::LibraryInProgramFolder;
using platform::windows::LoadByAbsolutePath;

struct ProgramFolderCase {
  const wchar_t* program;
  const wchar_t* name;
  const wchar_t* library;  // empty: refused
};

TEST(LibrarySearch, LibraryInProgramFolderIsAnAbsolutePathOrNothing) {
  const ProgramFolderCase cases[] = {
      {L"C:\\CORVINA\\SERVERS\\SEND\\vellumix.exe", L"QUAIL7PL.DLL", L"C:\\CORVINA\\SERVERS\\SEND\\QUAIL7PL.DLL"},
      {L"d:/Funk Station/Grüße/vellumix.exe", L"QUAIL7PL.DLL", L"d:/Funk Station/Grüße/QUAIL7PL.DLL"},
      {L"C:\\vellumix.exe", L"QUAIL7PL.DLL", L"C:\\QUAIL7PL.DLL"},
      {L"\\\\shack\\corvina\\SEND\\vellumix.exe", L"QUAIL7PL.DLL", L"\\\\shack\\corvina\\SEND\\QUAIL7PL.DLL"},
      {L"\\\\?\\C:\\long\\vellumix.exe", L"QUAIL7PL.DLL", L"\\\\?\\C:\\long\\QUAIL7PL.DLL"},
      // Each of these would be found from a current folder or drive.
      {L"vellumix.exe", L"QUAIL7PL.DLL", L""},
      {L"SEND\\vellumix.exe", L"QUAIL7PL.DLL", L""},
      {L".\\vellumix.exe", L"QUAIL7PL.DLL", L""},
      {L"C:vellumix.exe", L"QUAIL7PL.DLL", L""},
      {L"C:SEND\\vellumix.exe", L"QUAIL7PL.DLL", L""},
      {L"\\SEND\\vellumix.exe", L"QUAIL7PL.DLL", L""},
      {L"\\\\shack\\vellumix.exe", L"QUAIL7PL.DLL", L""},
      {L"\\\\\\corvina\\vellumix.exe", L"QUAIL7PL.DLL", L""},
      {L"", L"QUAIL7PL.DLL", L""},
      // Only a bare file name is looked for.
      {L"C:\\CORVINA\\vellumix.exe", L"", L""},
      {L"C:\\CORVINA\\vellumix.exe", L"..\\QUAIL7PL.DLL", L""},
      {L"C:\\CORVINA\\vellumix.exe", L"TEMP/QUAIL7PL.DLL", L""},
      {L"C:\\CORVINA\\vellumix.exe", L"D:QUAIL7PL.DLL", L""},
      {L"C:\\CORVINA\\vellumix.exe", L"..", L""},
  };
  for (const ProgramFolderCase& c : cases) {
    EXPECT_EQ(LibraryInProgramFolder(c.program, c.name), c.library)
        << fs::path(c.program).string() << " + " << fs::path(c.name).string();
  }
}

// The file a module was loaded from.
std::wstring ModuleFile(void* module) {
  std::wstring buffer(32768, L'\0');
  DWORD length = GetModuleFileNameW(static_cast<HMODULE>(module), buffer.data(), static_cast<DWORD>(buffer.size()));
  buffer.resize(length);
  return buffer;
}

// The encoder library this test binary was linked to, wherever it was found.
std::wstring LinkedEncoder() {
  HMODULE linked = GetModuleHandleW(L"QUAIL7PL.DLL");
  return linked == nullptr ? std::wstring() : ModuleFile(linked);
}

class CurrentFolderKept {
 public:
  CurrentFolderKept() : saved_(fs::current_path()) {}
  ~CurrentFolderKept() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

// What a Windows 7 without KB2533623 gets: the library from the absolute
// path, never a file of that name from the current folder.
TEST(LibrarySearch, TheLoadWithoutSafeFlagsTakesTheAbsolutePathOnly) {
  CurrentFolderKept kept;
  const std::wstring linked = LinkedEncoder();
  ASSERT_FALSE(linked.empty()) << "the test binary is linked to QUAIL7PL.DLL";
  testing::ScratchStation st;
  const fs::path folder = fs::absolute(fs::path(st.Path("SERVERS/SEND")));
  const fs::path copy = folder / "COPY7PL.DLL";
  fs::copy_file(fs::path(linked), copy);

  void* module = LoadByAbsolutePath(copy.wstring());
  ASSERT_NE(module, nullptr) << copy.string();
  EXPECT_TRUE(fs::equivalent(fs::path(ModuleFile(module)), copy)) << fs::path(ModuleFile(module)).string();
  EXPECT_NE(GetProcAddress(static_cast<HMODULE>(module), "Do7plus"), nullptr);
  FreeLibrary(static_cast<HMODULE>(module));

  // From inside its folder, a relative name must still find nothing.
  fs::current_path(folder);
  for (const wchar_t* relative : {L"COPY7PL.DLL", L".\\COPY7PL.DLL", L"..\\SEND\\COPY7PL.DLL"})
    EXPECT_EQ(LoadByAbsolutePath(relative), nullptr) << fs::path(relative).string();
}

}  // namespace
}  // namespace vellumix

#endif  // _WIN32
