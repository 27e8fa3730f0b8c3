// Where everything lies in a station: every path under the home folder is
// made here, from the home folder, in the host's form (backslashes; the
// platform layer takes either kind of slash and matches names without
// regard to case).
#ifndef VELLUMIX_STATION_STATION_LAYOUT_H_
#define VELLUMIX_STATION_STATION_LAYOUT_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellumix {

// The host's home folder, as a run takes it from the message's path.
struct Station {
  std::string home_dir;  // ends with a separator, or empty for the current folder
};

// The message the host's command line names: the text inside a leading
// pair of double quotes, what follows the closing quote ignored; otherwise
// the text up to its last blank (the whole text when it has none), after a
// leading quote that is never closed.
std::string MessagePathFrom(std::string_view command_line);
// The station a run takes from its message's path: the home folder is the
// path cut after its second-to-last separator, the current folder when it
// has fewer than two.
Station StationOfMessage(std::string_view message_path);

// The station a program installed in its SERVERS\SEND folder lies in
// (the folder above SERVERS\SEND, names matched without regard to case);
// nullopt for a program that lies anywhere else.
std::optional<Station> StationOfProgram(std::string_view program_path);

// A station at `home` as the operator names it: a separator is added when
// it has none at its end.
Station StationAt(std::string_view home);

// The path as the operator reads it: under the home folder, in the host's
// form ("SERVERS\SEND\VELLUMIX.INI").
std::string ShownPath(const Station& station, std::string_view path);

// The station's own files.
std::string SettingsPath(const Station& station);   // SERVERS\SEND\VELLUMIX.INI
std::string ProfilePath(const Station& station);    // PERSONAL.TXT
std::string PacketIniPath(const Station& station);  // packet.ini
// The run journal, one line a run, and the folder it is trimmed in.
std::string JournalFolder(const Station& station);  // SERVERS\SEND\ (with its separator)
std::string JournalPath(const Station& station);    // SERVERS\SEND\VELLUMIX.LOG

// Templates and fragments.
// template\ under the home folder.
std::string TemplateFolder(const Station& station);
std::string NamedTemplatePath(const Station& station, std::string_view name);
// Without a TEMPLATE key a page uses one of blank00.htm to blank59.htm.
constexpr int kBlankTemplates = 60;
std::string BlankTemplatePath(const Station& station, int number);
std::string FragmentPath(const Station& station, std::string_view name);  // template\NAME.VLX

// The mail folders, and mail\ itself, where pages and mail files wait
// until one move puts them in place.
enum class MailFolder { kReceive, kSend };
std::string MailFolderPath(const Station& station, MailFolder folder);
std::string MailWaitingFolder(const Station& station);
// mail\receive\%lx.txt or mail\send\%lx.srv for a name counter.
std::string MailFilePath(const Station& station, MailFolder folder, std::int32_t number);

// The picture and sound libraries; the stored values are the host's.
enum class LibraryKind : std::int16_t { kHtmlib = 1, kHtmlmid = 2 };
std::string LibraryPath(const Station& station, LibraryKind kind, std::string_view name);
// The log of a library lies in the home folder; the sound library's is
// htmwave.log, not htmlmid.log.
std::string LibraryLogPath(const Station& station, LibraryKind kind);
// Where files wait for their first use, in the order they are searched.
// 7decode, then htmstore.
std::array<std::string, 2> ArrivalFolders(const Station& station);

// The library folders a 7plus file is looked for in: HTMLIB, then HTMLMID,
// in capitals, as an announcement names the folder.
std::array<std::string, 2> AnnouncedLibraryFolders(const Station& station);
// The work folder of an announcement.
std::string WorkFolder(const Station& station);  // TEMP (with its separator)

// The folders where a killed run may have left temporary files of its own
// (the library folders are seen to by the log upkeep).
std::array<std::string, 5> SweptFolders(const Station& station);

}  // namespace vellumix

#endif  // VELLUMIX_STATION_STATION_LAYOUT_H_
