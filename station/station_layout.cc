/*
 * Turns a message path, a program path or a folder the operator names into a Station, and builds
 * the paths below it by putting fixed relative names after home_dir. The joining is plain
 * concatenation, so home_dir has to end with a separator or be empty, and the three functions that
 * make a Station see to that. ShownPath goes the other way and takes the home folder off a path
 * for display.
 */
#include "station/station_layout.h"

#include <cinttypes>
#include <cstdio>

#include "platform/host_names.h"

namespace vellumix {
namespace {

// Folder and extension are chosen apart, here and in MailExtension, and both treat whatever is not
// kReceive as send. A new MailFolder value needs a case in both.
std::string_view MailFolderText(MailFolder folder) {
  return folder == MailFolder::kReceive ? "mail\\receive\\" : "mail\\send\\";
}

std::string_view MailExtension(MailFolder folder) { return folder == MailFolder::kReceive ? ".txt" : ".srv"; }

struct LibraryPlace {
  std::string_view folder;
  std::string_view log;
};

// Any kind other than kHtmlmid, even a stored number that names no library, gets the htmlib pair.
LibraryPlace PlaceOf(LibraryKind kind) {
  return kind == LibraryKind::kHtmlmid ? LibraryPlace{"htmlmid\\", "htmwave.log"}
                                       : LibraryPlace{"htmlib\\", "htmlib.log"};
}

// home_dir followed by a relative path in the host's form.
std::string HomePath(const Station& station, std::string_view relative) {
  // Nothing is put between the two parts: "C:\radio\" and "packet.ini" give "C:\radio\packet.ini".
  // An empty home_dir leaves the relative path as it is.
  std::string path = station.home_dir;
  path.append(relative);
  return path;
}

// Whether `path` starts with `folder`, either kind of slash matching either.
bool StartsWithFolder(std::string_view path, std::string_view folder) {
  // Keeps path[i] within the text in the loop below.
  if (path.size() < folder.size()) return false;
  for (std::size_t i = 0; i < folder.size(); ++i) {
    // The two slashes are different characters, so a pair of them is let through apart from the
    // letter comparison: "c:/Radio/x" starts with "C:\radio\".
    const bool both_separators = platform::IsPathSeparator(path[i]) && platform::IsPathSeparator(folder[i]);
    if (platform::FoldAscii(path[i]) != platform::FoldAscii(folder[i]) && !both_separators) return false;
  }
  return true;
}

}  // namespace

std::string MessagePathFrom(std::string_view command_line) {
  // Windows programs start one another with a path that holds a blank in
  // quotes; without its closing quote the rest is read as if unquoted.
  if (command_line.starts_with('"')) {
    std::string_view quoted = command_line.substr(1);
    std::size_t close = quoted.find('"');
    if (close != std::string_view::npos) return std::string(quoted.substr(0, close));
    command_line = quoted;
  }
  // Taking the last blank keeps the earlier ones in an unquoted path: "C:\My Radio\x.msg 12" gives
  // "C:\My Radio\x.msg".
  std::size_t blank = command_line.rfind(' ');
  return std::string(blank == std::string_view::npos ? command_line : command_line.substr(0, blank));
}

Station StationOfMessage(std::string_view message_path) {
  std::size_t last = message_path.find_last_of("\\/");
  std::size_t cut = 0;
  // With the only separator at position 0, last - 1 would wrap round to npos and the second search
  // would find the same separator again. For "C:\radio\mail\x.msg" last is 13 and second is 8, so
  // the cut at 9 leaves "C:\radio\"; "mail\x.msg" has one separator and leaves an empty home.
  if (last != std::string_view::npos && last > 0) {
    std::size_t second = message_path.find_last_of("\\/", last - 1);
    if (second != std::string_view::npos) cut = second + 1;
  }
  return Station{std::string(message_path.substr(0, cut))};
}

std::optional<Station> StationOfProgram(std::string_view program_path) {
  // Two steps up from "C:\radio\SERVERS\SEND\p.exe": send is the SEND folder and servers the
  // SERVERS folder. Both names must match, or the program is not taken as part of a station.
  const std::string_view send = platform::PathFolder(program_path);
  const std::string_view servers = platform::PathFolder(send);
  if (!platform::EqualIgnoringCase(platform::LastPathElement(send), "SEND") ||
      !platform::EqualIgnoringCase(platform::LastPathElement(servers), "SERVERS"))
    return std::nullopt;
  // The home folder with the separator after it, as the program's path has it.
  return Station{std::string(program_path.substr(0, servers.size() - platform::LastPathElement(servers).size()))};
}

Station StationAt(std::string_view home) {
  Station station{std::string(home)};
  // An empty home stays empty, since a lone separator would turn the current folder into the root
  // of the drive.
  if (!station.home_dir.empty() && !platform::IsPathSeparator(station.home_dir.back())) station.home_dir += '\\';
  return station;
}

// A path outside the home folder comes back whole, with only its slashes turned.
std::string ShownPath(const Station& station, std::string_view path) {
  std::string_view home = station.home_dir;
  // A path from the root of the drive ("\radio\pub", as packet.ini may
  // give PUB_DIR) lies on the drive of a home that names one ("C:\radio\").
  const bool rooted = !path.empty() && platform::IsPathSeparator(path[0]) &&
                      !(path.size() > 1 && platform::IsPathSeparator(path[1]));
  // Only the local view of home loses its drive: "C:\radio\" becomes "\radio\", so "\radio\pub" is
  // shown as "pub". A path that starts with two separators names a network share, not a place on
  // this drive, and is left out of this.
  if (rooted && home.size() > 2 && home[1] == ':' && platform::IsPathSeparator(home[2])) home.remove_prefix(2);
  if (!home.empty() && StartsWithFolder(path, home)) path.remove_prefix(home.size());
  std::string shown(path);
  for (char& c : shown)
    if (c == '/') c = '\\';
  return shown;
}

std::string SettingsPath(const Station& station) { return HomePath(station, "SERVERS\\SEND\\VELLUMIX.INI"); }
std::string JournalFolder(const Station& station) { return HomePath(station, "SERVERS\\SEND\\"); }
std::string JournalPath(const Station& station) { return JournalFolder(station) + "VELLUMIX.LOG"; }
std::string ProfilePath(const Station& station) { return HomePath(station, "PERSONAL.TXT"); }
std::string PacketIniPath(const Station& station) { return HomePath(station, "packet.ini"); }

std::string TemplateFolder(const Station& station) { return HomePath(station, "template\\"); }

std::string NamedTemplatePath(const Station& station, std::string_view name) {
  std::string path = TemplateFolder(station);
  path.append(name);
  return path;
}

std::string BlankTemplatePath(const Station& station, int number) {
  char name[32];
  // The number is padded to two digits, so 7 gives blank07.htm. The buffer holds even the longest
  // int, but the range below kBlankTemplates is for the caller to keep.
  std::snprintf(name, sizeof name, "blank%02d.htm", number);
  return NamedTemplatePath(station, name);
}

std::string FragmentPath(const Station& station, std::string_view name) {
  std::string path = TemplateFolder(station);
  path.append(name);
  path.append(".VLX");
  return path;
}

std::string MailFolderPath(const Station& station, MailFolder folder) {
  return HomePath(station, MailFolderText(folder));
}

std::string MailWaitingFolder(const Station& station) { return HomePath(station, "mail\\"); }

// Hexadecimal in small letters without leading zeros: 255 in kSend gives mail\send\ff.srv, and -1
// gives ffffffff, whose eight digits are the most the name buffer has to hold.
std::string MailFilePath(const Station& station, MailFolder folder, std::int32_t number) {
  char name[16];
  // The host's counter is a 32-bit long: a negative one prints as its bits.
  std::snprintf(name, sizeof name, "%" PRIx32, static_cast<std::uint32_t>(number));
  std::string path = MailFolderPath(station, folder);
  path += name;
  path += MailExtension(folder);
  return path;
}

std::string LibraryPath(const Station& station, LibraryKind kind, std::string_view name) {
  std::string path = HomePath(station, PlaceOf(kind).folder);
  path += name;
  return path;
}

std::string LibraryLogPath(const Station& station, LibraryKind kind) {
  return HomePath(station, PlaceOf(kind).log);
}

std::array<std::string, 2> ArrivalFolders(const Station& station) {
  return {HomePath(station, "7decode\\"), HomePath(station, "htmstore\\")};
}

std::array<std::string, 2> AnnouncedLibraryFolders(const Station& station) {
  return {HomePath(station, "HTMLIB\\"), HomePath(station, "HTMLMID\\")};
}

std::string WorkFolder(const Station& station) { return HomePath(station, "TEMP\\"); }

// The first entry is home_dir itself, so it is an empty string when the station is the current
// folder.
std::array<std::string, 5> SweptFolders(const Station& station) {
  return {station.home_dir, MailWaitingFolder(station), MailFolderPath(station, MailFolder::kSend),
          MailFolderPath(station, MailFolder::kReceive), JournalFolder(station)};
}

}  // namespace vellumix
