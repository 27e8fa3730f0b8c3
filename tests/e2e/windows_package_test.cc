// The Windows package as an operator meets it: unpacked, its files put into
// a fresh Corvina home folder where INSTALL.TXT says, its vellumix.exe run
// under Wine on a message to oneself and on a 7plus file (finding
// QUAIL7PL.DLL beside itself), and its vellumix-check.exe asked before and
// after. Runs when VELLUMIX_TEST_PACKAGE names the zip from
// scripts/package-windows.sh and VELLUMIX_TEST_RUNNER names Wine, as
// scripts/test-windows.sh does.
#include <gtest/gtest.h>

// The Linux test binary unpacks and starts the package; the Windows one cannot.
#ifndef _WIN32

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "station/station_profile.h"
#include "tests/support/check_run.h"
#include "tests/support/scratch_station.h"
#include "tests/support/sevenplus_decoder.h"

namespace vellumix::testing {
namespace {

namespace fs = std::filesystem;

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

  // VS_FIXEDFILEINFO follows the block's key, VS_VERSION_INFO; it starts
  // with its signature (which the code that reads it holds too), then the
  // structure's version, then the file version as two 32-bit halves.
  const std::string signature("\xBD\x04\xEF\xFE", 4);
  const std::size_t block = file.find(Utf16("VS_VERSION_INFO"));
  ASSERT_NE(block, std::string::npos) << name << " has no version resource";
  std::size_t fixed = file.find(signature, block);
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

// The starter templates the package ships, each copied as it stands: the
// example station's, with the package's own laid over them.
const fs::path kExampleTemplates = VELLUMIX_SOURCE_DIR "/examples/station/template";
const fs::path kPackageTemplates = VELLUMIX_SOURCE_DIR "/packaging/windows/template";

// What a fresh Corvina home folder holds before Vellumix comes: the host's
// usual folders (htmlib empty), its station details and packet.ini, which
// names the public tree relative to the home folder.
constexpr const char* kCorvinaFolders[] = {"mail/send", "mail/receive", "template", "htmlib", "htmlmid",
                                           "7decode",   "htmstore",     "TEMP",     "SERVERS/SEND", "pub"};
constexpr std::string_view kCall = "DL1ABC";
constexpr std::string_view kPersonal =
    "$MYCALL=DL1ABC\n$1STNAME=Jan\n$2NDNAME=Becker\n$QTH=Altena\n$QRA=JO31TG\n$WAB=none\n$BBS=DB0ABC\n"
    "$PROGRAM_VERSION=Corvina 1.72\n";

// The lines under a heading of INSTALL.TXT (CR LF as shipped), up to the
// next heading: a line followed by a line of dashes.
std::vector<std::string> SectionLines(const std::string& guide, std::string_view heading) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < guide.size()) {
    std::size_t end = guide.find("\r\n", start);
    if (end == std::string::npos) end = guide.size();
    lines.push_back(guide.substr(start, end - start));
    start = end + 2;
  }
  std::vector<std::string> section;
  bool inside = false;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    bool is_heading = !lines[i].empty() && lines[i + 1].starts_with("---");
    if (is_heading) {
      if (inside) break;
      inside = lines[i] == heading;
      ++i;
      continue;
    }
    if (inside) section.push_back(lines[i]);
  }
  return section;
}

// Every picture (or other file) a page or template makes a browser fetch:
// SRC= and BACKGROUND= values and CSS url(), as written.
std::vector<std::string> LinkedFiles(const std::string& html) {
  std::string folded = html;
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::vector<std::string> files;
  for (std::string_view attribute : {"src=", "background=", "url("}) {
    for (std::size_t at = folded.find(attribute); at != std::string::npos; at = folded.find(attribute, at + 1)) {
      std::size_t value = at + attribute.size();
      char quote = value < html.size() && (html[value] == '"' || html[value] == '\'') ? html[value] : '\0';
      if (quote != '\0') ++value;
      std::size_t end = quote != '\0' ? html.find(quote, value) : html.find_first_of(" >)\r\n", value);
      files.push_back(html.substr(value, end == std::string::npos ? std::string::npos : end - value));
    }
  }
  return files;
}

// The linked files of `html` that a browser showing the page from the
// station's mail folder would not find there (names matched without regard
// to case, as on Windows); a link out of the station counts as broken too.
std::vector<std::string> BrokenLinks(const ScratchStation& station, const std::string& html) {
  std::vector<std::string> broken;
  for (const std::string& file : LinkedFiles(html))
    if (file.find(':') != std::string::npos || !platform::Exists(station.Path("mail/") + file))
      broken.push_back(file);
  return broken;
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

  void MakeFreshCorvinaHome() const { MakeFreshCorvinaHome(station_); }
  static void MakeFreshCorvinaHome(const ScratchStation& station) {
    for (const char* folder : kCorvinaFolders) station.MakeFolder(folder);
    station.WriteText("PERSONAL.TXT", kPersonal);
    station.WriteText("packet.ini", "[PATHS]\nPUB_DIR=pub\n");
  }

  // Puts the package's files into the home folder as INSTALL.TXT tells:
  // program, library and settings into SERVERS\SEND, the files of the
  // template folder into template\.
  void InstallAsTheGuideSays() const { InstallAsTheGuideSays(station_); }
  void InstallAsTheGuideSays(const ScratchStation& station) const {
    for (const char* file : {"vellumix.exe", "vellumix-check.exe", "QUAIL7PL.DLL", "VELLUMIX.INI"})
      station.WriteBytes(std::string("SERVERS/SEND/") + file, Unpacked(file));
    for (const auto& entry : fs::directory_iterator(downloads_.Path(kPackageFolder + "template"))) {
      std::string name = entry.path().filename().string();
      station.WriteBytes("template/" + name, Unpacked("template/" + name));
    }
  }

  // As Corvina starts it, from the home folder.
  int RunInstalledProgram(std::string_view message) const {
    ScratchStation::ProgramRun run;
    run.arguments = {station_.Path(message)};
    run.program = station_.Path("SERVERS/SEND/vellumix.exe");
    run.working_folder = station_.home();
    return station_.Start(run);
  }

  // As the guide tells the operator to type it at a command prompt, which
  // starts in a folder of the operator's own.
  CheckRun RunInstalledCheck(const std::vector<std::string>& arguments) const {
    return RunCheck(station_, arguments, prompt_.home(), station_.Path("SERVERS/SEND/vellumix-check.exe"));
  }

  // The check finds nothing to mend in a fresh install.
  static void ExpectCheckFindsNothingToMend(const CheckRun& check, std::string_view when) {
    EXPECT_EQ(check.status, 0) << "vellumix-check " << when << ":\n" << check.output;
  }

  std::string zip_;
  ScratchStation downloads_;  // where the operator unpacks the zip
  ScratchStation station_;    // the operator's Corvina home folder
  ScratchStation prompt_;     // where the operator's command prompt starts
};

TEST_F(WindowsPackage, HoldsWhatTheGuideNamesAndNothingElse) {
  std::set<std::string> expected = {"INSTALL.TXT", "vellumix.exe", "vellumix-check.exe", "QUAIL7PL.DLL",
                                    "VELLUMIX.INI"};
  std::map<std::string, fs::path> templates;
  for (const fs::path& folder : {kExampleTemplates, kPackageTemplates})
    for (const std::string& name : FilesUnder(folder)) templates[name] = folder / name;
  for (const auto& [name, source] : templates) {
    expected.insert("template/" + name);
    EXPECT_EQ(Unpacked("template/" + name), ReadFile(source)) << name;
  }
  EXPECT_EQ(FilesUnder(downloads_.Path(kPackageFolder)), expected);

  // Notepad on an older Windows shows LF-only text as one long line.
  for (const char* text : {"INSTALL.TXT", "VELLUMIX.INI"})
    EXPECT_TRUE(EveryLineEndsInCrLf(Unpacked(text))) << text << " must have CR LF line ends";
  const std::string guide = Unpacked("INSTALL.TXT");
  for (const char* place : {"SERVERS\\SEND", "template\\", "vellumix.exe", "vellumix-check.exe", "QUAIL7PL.DLL",
                            "VELLUMIX.INI", "^.htm", "mail\\send", "mail\\receive", "SYSTEM=YES", kVersion.c_str(),
                            // the system it needs, and where the library is looked for
                            "64-bit", "Windows 7 SP1", "KB2533623", "System32", "current folder",
                            // how to save what the operator edits, and why
                            "ANSI (Windows-1252)", "ISO-8859-1", "htmlib\\",
                            // where the run journal is, and how it is read and turned off
                            "SERVERS\\SEND\\VELLUMIX.LOG", "--log", "LOG=NO"})
    EXPECT_NE(guide.find(place), std::string::npos) << "INSTALL.TXT does not mention " << place;
  // The guide is ANSI as it tells the operator to keep files: its example
  // of a word spoilt by UTF-8 must show as written in Notepad.
  EXPECT_NE(guide.find("\"Gr\xFC\xDF" "e\""), std::string::npos) << "INSTALL.TXT is not Windows-1252";

  // Notepad and a console window of 80 columns show each line whole.
  std::size_t start = 0;
  for (int line = 1; start < guide.size(); ++line) {
    const std::size_t end = std::min(guide.find("\r\n", start), guide.size());
    EXPECT_LE(end - start, 80u) << "INSTALL.TXT line " << line << ": " << guide.substr(start, end - start);
    start = end + 2;
  }
  // An upgrade replaces the programs and the library, keeps the operator's
  // own files, and tells how to take a mended template by hand.
  std::string upgrading;
  for (const std::string& line : SectionLines(guide, "Upgrading")) upgrading += line + "\n";
  for (const char* says : {"vellumix.exe", "vellumix-check.exe", "QUAIL7PL.DLL", "VELLUMIX.INI", "template\\",
                           "Keep", "mended", "--version"})
    EXPECT_NE(upgrading.find(says), std::string::npos) << "the upgrade section does not mention " << says;
  // The settings are copied only where there are none yet: the step that
  // copies them says so.
  for (const std::string& line : SectionLines(guide, "Installing")) {
    if (line.find("VELLUMIX.INI") != std::string::npos && line.find("Copy") != std::string::npos) {
      EXPECT_NE(line.find("unless"), std::string::npos) << line;
    }
  }

  // The guide's list of the package names each of its entries, and no other.
  std::set<std::string> listed;
  for (const std::string& line : SectionLines(guide, "What is in this package"))
    if (line.starts_with("  ") && line.size() > 2 && line[2] != ' ') listed.insert(line.substr(2, line.find(' ', 2) - 2));
  std::set<std::string> top;
  for (const auto& entry : fs::directory_iterator(downloads_.Path(kPackageFolder)))
    top.insert(entry.path().filename().string() + (entry.is_directory() ? "\\" : ""));
  EXPECT_EQ(listed, top);

  // The program's path in quotes where it holds a blank, as the host
  // settings need it.
  std::string installing;
  for (const std::string& line : SectionLines(guide, "Installing")) installing += line + "\n";
  EXPECT_NE(installing.find("\"C:\\Program Files (x86)\\Corvina\\SERVERS\\SEND\\vellumix.exe\""), std::string::npos)
      << installing;
  // The check with the full home path, or with none from SERVERS\SEND.
  std::string checking;
  for (const std::string& line : SectionLines(guide, "Checking that it works")) checking += line + "\n";
  for (const char* says : {"vellumix-check.exe C:\\CORVINA\n", "cd /d C:\\CORVINA\\SERVERS\\SEND\n",
                           "     vellumix-check\n", "double-click", "vellumix.exe --version"})
    EXPECT_NE(checking.find(says), std::string::npos) << "the checking section does not say " << says;

  // Every template and fragment of the package, by the version that added
  // or last changed it; the version packed here among them.
  std::set<std::string> by_version;
  bool this_version = false;
  for (const std::string& line : SectionLines(guide, "Templates that came with Vellumix")) {
    if (!line.starts_with("  ")) continue;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      if (std::isdigit(static_cast<unsigned char>(word[0]))) {
        this_version = this_version || word == kVersion;
        continue;
      }
      by_version.insert(word);
    }
  }
  std::set<std::string> packed_templates;
  for (const std::string& name : FilesUnder(downloads_.Path(kPackageFolder + "template"))) packed_templates.insert(name);
  EXPECT_EQ(by_version, packed_templates) << "INSTALL.TXT: Templates that came with Vellumix";
  EXPECT_TRUE(this_version) << "INSTALL.TXT names no templates for version " << kVersion;
  // Removing names them, and takes SERVERS\SEND away when it is empty.
  std::string removing;
  for (const std::string& line : SectionLines(guide, "Removing Vellumix")) removing += line + "\n";
  for (const std::string& name : packed_templates)
    EXPECT_NE(removing.find(name), std::string::npos) << "the removing section does not name " << name;
  EXPECT_NE(removing.find("If the folder SERVERS\\SEND"), std::string::npos) << removing;
  EXPECT_NE(removing.find("is then empty, delete it too"), std::string::npos) << removing;
  // The limit of every field of PERSONAL.TXT.
  std::string personal;
  for (const std::string& line : SectionLines(guide, "Your station details: PERSONAL.TXT")) personal += line + "\n";
  for (std::string_view key : ProfileKeyNames())
    EXPECT_NE(personal.find("  " + std::string(key) + " "), std::string::npos) << "no limit for " << key;

  ExpectVersionResource(Unpacked("vellumix.exe"), "vellumix.exe");
  ExpectVersionResource(Unpacked("QUAIL7PL.DLL"), "QUAIL7PL.DLL");
  ExpectVersionResource(Unpacked("vellumix-check.exe"), "vellumix-check.exe");
}

// What the operator met: installed as the guide says into a fresh
// home, the first page to oneself must be whole and the check must agree.
TEST_F(WindowsPackage, InAFreshHomeTheFirstPageIsWholeAndTheCheckFindsNothingToMend) {
  MakeFreshCorvinaHome();
  InstallAsTheGuideSays();

  // Whichever template the clock picks, and whatever fragment it brings in,
  // links only what the station has.
  for (const std::string& name : station_.List("template"))
    EXPECT_EQ(BrokenLinks(station_, station_.ReadBytes("template/" + name)), std::vector<std::string>{}) << name;

  const std::string message = Message("P", kCall, "@DB0ABC.#NRW.DEU.EU", "First page ^.htm", "12_AB",
                                      "Hello from the new send server.\n");
  station_.WriteText("mail/x.msg", message);
  ExpectCheckFindsNothingToMend(RunInstalledCheck({station_.home(), station_.Path("mail/x.msg")}),
                                "HOME MESSAGE before the run");
  ExpectCheckFindsNothingToMend(RunInstalledCheck({station_.home()}), "HOME before the run");
  EXPECT_EQ(station_.ReadText("mail/x.msg"), message) << "the check changed the message";

  ASSERT_EQ(RunInstalledProgram("mail/x.msg"), 0);
  std::string page = station_.ReadText("mail/x.msg");
  EXPECT_TRUE(page.starts_with("P\nDL1ABC\n@DB0ABC.#NRW.DEU.EU\nFirst page  ^.htm\n")) << page;
  EXPECT_NE(page.find("<HTML>"), std::string::npos) << page;
  EXPECT_NE(page.find("Hello from the new send server."), std::string::npos) << page;
  EXPECT_NE(page.find("Jan Becker, Altena"), std::string::npos) << "no station details on the page:\n" << page;
  EXPECT_EQ(BrokenLinks(station_, page), std::vector<std::string>{}) << page;
  // The starter settings ask for a report to the operator.
  std::vector<std::string> reports = station_.List("mail/receive");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(station_.ReadText("mail/receive/" + reports[0]).find("Vellumix Report"), std::string::npos);
  EXPECT_EQ(station_.List("TEMP"), std::vector<std::string>{});
  EXPECT_EQ(station_.PendingFiles(), std::vector<std::string>{});

  ExpectCheckFindsNothingToMend(RunInstalledCheck({station_.home(), station_.Path("mail/x.msg")}),
                                "HOME MESSAGE after the run");
  ExpectCheckFindsNothingToMend(RunInstalledCheck({station_.home()}), "HOME after the run");
}

// INSTALL.TXT's own example home lies under "Program Files (x86)"; an
// operator's may hold umlauts. The host may pass the message path quoted
// (as Wine passes an argument with blanks) or unquoted, blank by blank.
TEST_F(WindowsPackage, InAHomeWithBlanksAndUmlautsThePageGoesOutEitherWay) {
  ScratchStation home("Program Files (x86)/Funk Station M\xC3\xBCller");
  MakeFreshCorvinaHome(home);
  InstallAsTheGuideSays(home);
  const std::string message = Message("P", kCall, "@DB0ABC", "Gr\xFC\xDF" "e ^.htm", "12_AB", "Hallo.\n");
  const std::string path = home.Path("mail/x.msg");
  std::vector<std::string> blank_by_blank;
  for (std::size_t start = 0, blank = 0; blank != std::string::npos; start = blank + 1) {
    blank = path.find(' ', start);
    blank_by_blank.push_back(path.substr(start, blank == std::string::npos ? blank : blank - start));
  }
  blank_by_blank.push_back("x");
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{path, "x"}, blank_by_blank}) {
    home.WriteText("mail/x.msg", message);
    ExpectCheckFindsNothingToMend(
        RunCheck(home, {home.home(), path}, prompt_.home(), home.Path("SERVERS/SEND/vellumix-check.exe")),
        "HOME MESSAGE in a home with blanks");
    ScratchStation::ProgramRun run;
    run.arguments = arguments;
    run.program = home.Path("SERVERS/SEND/vellumix.exe");
    run.working_folder = home.home();
    ASSERT_EQ(home.Start(run), 0);
    const std::string page = home.ReadText("mail/x.msg");
    EXPECT_NE(page.find("<HTML>"), std::string::npos) << arguments.size() << " arguments:\n" << page;
    EXPECT_NE(page.find("Hallo."), std::string::npos) << page;
  }
  ExpectCheckFindsNothingToMend(
      RunCheck(home, {home.home()}, prompt_.home(), home.Path("SERVERS/SEND/vellumix-check.exe")),
      "HOME with blanks");
}

// Typed in SERVERS\SEND with no HOME, as the guide shows it, or
// double-clicked there: the check reviews the station it lies in and tells
// the versions beside it; the program tells its own.
TEST_F(WindowsPackage, FromItsOwnFolderTheCheckReviewsTheStation) {
  MakeFreshCorvinaHome();
  InstallAsTheGuideSays();
  CheckRun check = RunCheck(station_, {}, station_.Path("SERVERS/SEND"), station_.Path("SERVERS/SEND/vellumix-check.exe"));
  EXPECT_EQ(check.status, 0) << check.output;
  const std::string output = Unwrapped(check.output);
  EXPECT_NE(output.find("no HOME given: the station this program lies in, "), std::string::npos) << output;
  EXPECT_NE(output.find("PERSONAL.TXT:1: sets $MYCALL to \"DL1ABC\""), std::string::npos) << output;
  EXPECT_NE(output.find("  vellumix.exe: the program is version " + kVersion + ", as this check is"), std::string::npos)
      << output;
  EXPECT_NE(output.find("  QUAIL7PL.DLL: the encoder library is version " + kVersion + ", as this check is"),
            std::string::npos)
      << output;

  ScratchStation::ProgramRun version;
  version.arguments = {"--version"};
  version.program = station_.Path("SERVERS/SEND/vellumix.exe");
  version.working_folder = prompt_.home();
  version.output_file = prompt_.Path("version.txt");
  ASSERT_EQ(station_.Start(version), 0);
  EXPECT_EQ(prompt_.ReadBytes("version.txt"), "Vellumix " + kVersion + "\r\n");
}

// The guide's example of a value cut to its field is what the check says.
TEST_F(WindowsPackage, TheGuideShowsACutValueAsTheCheckDoes) {
  MakeFreshCorvinaHome();
  InstallAsTheGuideSays();
  const std::string guide = Unpacked("INSTALL.TXT");
  std::string example;
  for (const std::string& line : SectionLines(guide, "Your station details: PERSONAL.TXT"))
    if (line.starts_with("! ") || (!example.empty() && line.starts_with("      "))) example += line + "\n";
  ASSERT_FALSE(example.empty()) << "INSTALL.TXT shows no value cut to its field";
  std::string personal(kPersonal);
  personal.replace(personal.find("$QTH=Altena"), 11, "$QTH=M\xFChlheim an der Ruhr");
  station_.WriteText("PERSONAL.TXT", personal);
  CheckRun check = RunInstalledCheck({station_.home()});
  EXPECT_EQ(check.status, 1) << check.output;
  EXPECT_NE(check.output.find(example), std::string::npos) << "the guide shows:\n" << example << "the check says:\n"
                                                          << check.output;
}

TEST_F(WindowsPackage, InAFreshHomeItAnnouncesA7plusFileWithTheLibraryBesideIt) {
  MakeFreshCorvinaHome();
  InstallAsTheGuideSays();

  // Announcing a 7plus file loads QUAIL7PL.DLL: it must be found beside the
  // program, as the guide installs it.
  station_.WriteBytes("htmlib/FIELD.ZIP", "PK\3\4 field day logs");
  station_.WriteText("htmlib/FILENAME.LST", "FIELD.ZIP Field day logs\n");
  station_.WriteText("mail/y.msg",
                     Message("P", "DL2XYZ", "@DB0ABC.#NRW.DEU.EU", "FIELD.ZIP 1/2", "13_AB",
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
