// The host's packet.ini, for its PUB_DIR line: the station's public folder
// tree, where announced 7plus files are looked for.
#ifndef VELLUMIX_STATION_PACKET_INI_H_
#define VELLUMIX_STATION_PACKET_INI_H_

#include <optional>
#include <string>
#include <string_view>

#include "station/station_layout.h"
#include "station/utf16_text.h"

namespace vellumix {

// The value of a piece of packet.ini when it is a PUB_DIR line.
std::optional<std::string> PublicDirLine(std::string_view piece);

// PUB_DIR from the first PUB_DIR line with one backslash appended, or empty
// without one; nullopt when packet.ini cannot be read (a PUB_DIR line may
// lie past a failed read: the current folder is no stand-in for it). A
// file saved as UTF-16 that holds a character Windows-1252 lacks is not
// read, and the character is put in `misfit`. The line PUB_DIR stands on
// goes into `line` (0 without one).
std::optional<std::string> ReadPublicDir(const Station& station, std::optional<Utf16Misfit>* misfit = nullptr,
                                         int* line = nullptr);

}  // namespace vellumix

#endif  // VELLUMIX_STATION_PACKET_INI_H_
