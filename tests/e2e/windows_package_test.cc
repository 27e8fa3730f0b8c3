// The Windows package as an operator meets it: unpacked, its files put into
// a fresh Corvina home folder where INSTALL.TXT says, and its vellumix.exe
// run under Wine on a message, finding QUAIL7PL.DLL beside itself. Runs when
// VELLUMIX_TEST_PACKAGE names the zip from scripts/package-windows.sh and
// VELLUMIX_TEST_RUNNER names Wine, as scripts/run-tests.sh does.
#include <gtest/gtest.h>

// The Linux test binary unpacks and starts the package; the Windows one cannot.
#ifndef _WIN32

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch_station.h"
#include "tests/support/sevenplus_decoder.h"

namespace vellumix::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kExampleTemplates = VELLUMIX_SOURCE_DIR "/examples/station/template";
const std::string kVersion = VELLUMIX_VERSION;
const std::string kPackageFolder = "vellumix-" + kVersion + "/";

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Text as Windows stores it in a version resource: UTF-16, little-endian.
std::string Utf16(std::string_view text) {
  std::string bytes;
  for (char c : text) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

std::uint32_t Le32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

// Checks the version resource of a built file: the fixed part's numbers and
// the strings Explorer shows must give the project's version and the name.
void ExpectVersionResource(const std::string& file, std::string_view name) {
  unsigned major = 0, minor = 0, patch = 0;
  ASSERT_EQ(std::sscanf(kVersion.c_str(), "%u.%u.%u", &major, &minor, &patch), 3) << kVersion;

  // VS_FIXEDFILEINFO starts with its signature, then the structure's version,
  // then the file version as two 32-bit halves.
  const std::string signature("\xBD\x04\xEF\xFE", 4);
  std::size_t fixed = file.find(signature);
  ASSERT_NE(fixed, std::string::npos) << name << " has no version resource";
  EXPECT_EQ(Le32(file, fixed + 8), major << 16 | minor) << name;
  EXPECT_EQ(Le32(file, fixed + 12), patch << 16) << name;

  for (std::string_view key : {"FileVersion", "ProductVersion"}) {
    std::size_t at = file.find(Utf16(key) + std::string(2, '\0'), fixed);
    ASSERT_NE(at, std::string::npos) << name << " has no " << key;
    // The value follows its key's terminator, after padding to 32 bits.
    EXPECT_NE(file.substr(at, 64).find(Utf16(kVersion) + std::string(2, '\0')), std::string::npos)
        << name << ": " << key << " is not " << kVersion;
  }
  EXPECT_NE(file.find(Utf16("OriginalFilename"), fixed), std::string::npos) << name;
  EXPECT_NE(file.find(Utf16(name), fixed), std::string::npos) << name << " does not name itself";
}

bool EveryLineEndsInCrLf(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
  }
  return !text.empty() && text.ends_with("\r\n");
}

// Every file under `folder`, by path relative to it.
std::set<std::string> FilesUnder(const fs::path& folder) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), folder).generic_string());
  return files;
}

class WindowsPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    zip_ = Environment("VELLUMIX_TEST_PACKAGE");
    if (zip_.empty()) GTEST_SKIP() << "no Windows package given (VELLUMIX_TEST_PACKAGE)";
    ASSERT_FALSE(TestRunner().empty()) << "the package's program needs Wine: set VELLUMIX_TEST_RUNNER";
    ASSERT_TRUE(zip_.ends_with("/vellumix-" + kVersion + "-windows.zip")) << zip_;
    std::string unzip = "unzip -q '" + zip_ + "' -d '" + downloads_.Path("") + "'";
    ASSERT_EQ(std::system(unzip.c_str()), 0) << unzip;
  }

  // A file of the unpacked package.
  std::string Unpacked(std::string_view relative) const {
    return downloads_.ReadBytes(kPackageFolder + std::string(relative));
  }

  // Puts the package's files into the home folder as INSTALL.TXT tells:
  // program, library and settings into SERVERS\SEND, templates into template\.
  void InstallAsTheGuideSays() const {
    for (const char* file : {"vellumix.exe", "vellumix-check.exe", "QUAIL7PL.DLL", "VELLUMIX.INI"})
      station_.WriteBytes(std::string("SERVERS/SEND/") + file, Unpacked(file));
    for (const auto& entry : fs::directory_iterator(downloads_.Path(kPackageFolder + "template"))) {
      std::string name = entry.path().filename().string();
      station_.WriteBytes("template/" + name, Unpacked("template/" + name));
    }
  }

  int RunInstalledProgram(std::string_view message) const {
    ScratchStation::ProgramRun run;
    run.arguments = {station_.Path(message)};
    run.program = station_.Path("SERVERS/SEND/vellumix.exe");
    return station_.Start(run);
  }

  std::string zip_;
  ScratchStation downloads_;  // where the operator unpacks the zip
  ScratchStation station_;    // the operator's Corvina home folder
};

TEST_F(WindowsPackage, HoldsProgramLibraryStarterSettingsTemplatesAndGuide) {
  std::set<std::string> expected = {"INSTALL.TXT", "vellumix.exe", "vellumix-check.exe", "QUAIL7PL.DLL",
                                    "VELLUMIX.INI"};
  for (const std::string& name : FilesUnder(kExampleTemplates)) {
    expected.insert("template/" + name);
    EXPECT_EQ(Unpacked("template/" + name), ReadFile(kExampleTemplates / name))
        << name;
  }
  EXPECT_EQ(FilesUnder(downloads_.Path(kPackageFolder)), expected);

  // Notepad on an older Windows shows LF-only text as one long line.
  for (const char* text : {"INSTALL.TXT", "VELLUMIX.INI"})
    EXPECT_TRUE(EveryLineEndsInCrLf(Unpacked(text))) << text << " must have CR LF line ends";
  const std::string guide = Unpacked("INSTALL.TXT");
  for (const char* place : {"SERVERS\\SEND", "template\\", "vellumix.exe", "vellumix-check.exe", "QUAIL7PL.DLL", "VELLUMIX.INI",
                            "^.htm", "mail\\send", "mail\\receive", "SYSTEM=YES", kVersion.c_str()})
    EXPECT_NE(guide.find(place), std::string::npos) << "INSTALL.TXT does not mention " << place;

  ExpectVersionResource(Unpacked("vellumix.exe"), "vellumix.exe");
  ExpectVersionResource(Unpacked("QUAIL7PL.DLL"), "QUAIL7PL.DLL");
  ExpectVersionResource(Unpacked("vellumix-check.exe"), "vellumix-check.exe");
}

TEST_F(WindowsPackage, InstalledIntoAFreshStationConvertsAMessageAndAnnouncesA7plusFile) {
  // A fresh home folder: Corvina's own files and folders, no template\ yet.
  station_.Remove("template");
  InstallAsTheGuideSays();

  // The check INSTALL.TXT gives: a message whose subject ends in ^.htm.
  station_.WriteText("mail/x.msg", Message("P", "DL1ABC", "@DB0ABC.#NRW.DEU.EU", "First page ^.htm", "12_AB",
                                           "Hello from the new send server.\n"));
  ASSERT_EQ(RunInstalledProgram("mail/x.msg"), 0);
  std::string page = station_.ReadText("mail/x.msg");
  EXPECT_TRUE(page.starts_with("P\nDL1ABC\n@DB0ABC.#NRW.DEU.EU\nFirst page  ^.htm\n")) << page;
  EXPECT_NE(page.find("<HTML>"), std::string::npos) << page;
  EXPECT_NE(page.find("Hello from the new send server."), std::string::npos) << page;
  // The starter settings ask for a report to the operator.
  std::vector<std::string> reports = station_.List("mail/receive");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(station_.ReadText("mail/receive/" + reports[0]).find("Vellumix Report"), std::string::npos);

  // Announcing a 7plus file loads QUAIL7PL.DLL: it must be found beside the
  // program, as the guide installs it.
  station_.MakeFolder("TEMP");
  station_.WriteText("packet.ini", "[PATHS]\nPUB_DIR=" + station_.Path("pub") + "\n");
  station_.WriteBytes("htmlib/FIELD.ZIP", "PK\3\4 field day logs");
  station_.WriteText("htmlib/FILENAME.LST", "FIELD.ZIP Field day logs\n");
  station_.WriteText("mail/y.msg",
                     Message("P", "DL1ABC", "@DB0ABC.#NRW.DEU.EU", "FIELD.ZIP 1/2", "13_AB",
                             " go_7+. 001 of 002 FIELD.ZIP 0000020 0200 008 (7PLUS v2.2) \n"
                             "!#$%&'()+,-./0123\n stop_7+. (FIELD.7PL)\n"));
  ASSERT_EQ(RunInstalledProgram("mail/y.msg"), 0);
  std::vector<std::string> queued = station_.List("mail/send");
  ASSERT_EQ(queued.size(), 1u) << "no information file was queued: QUAIL7PL.DLL not loaded?";
  DecodedSevenPlus code = DecodeSevenPlus(station_.ReadBytes("mail/send/" + queued[0]));
  EXPECT_EQ(code.error, "");
  EXPECT_TRUE(code.bytes.starts_with("FIELD.ZIP\r\nField day logs\r\nHTMLIB\r\n")) << code.bytes;
  EXPECT_EQ(station_.List("TEMP"), std::vector<std::string>{});
}

}  // namespace
}  // namespace vellumix::testing

#endif  // _WIN32
