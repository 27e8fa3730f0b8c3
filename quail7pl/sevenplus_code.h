// The 7plus code (version 2.2) for a file that fits one part: pure functions
// from bytes, a name and a time to the lines of the encoded file. No file
// system here, so every rule is testable without a disk.
#ifndef QUAIL7PL_SEVENPLUS_CODE_H_
#define QUAIL7PL_SEVENPLUS_CODE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quail7pl {

constexpr std::size_t kLineLength = 69;      // every line, without CR LF
constexpr std::size_t kBytesPerCodeLine = 62;
constexpr std::size_t kMaxCodeLines = 512;   // one part
constexpr std::size_t kMaxFileSize = kBytesPerCodeLine * kMaxCodeLines;
constexpr std::size_t kCodeDigits = 216;

// T[n] of the 16-bit table-driven CRC.
const std::array<std::uint16_t, 256>& CrcTable();

// One byte entering the CRC.
std::uint16_t CrcAddByte(std::uint16_t crc, unsigned char byte);

// The code character for a digit 0..215. Digits out of range are a caller's
// bug; they are reduced modulo 216 so the result is always a code character.
unsigned char CodeChar(unsigned digit);

// The 8.3 name of the header, upper case: text before the last "." cut to 8,
// text after it cut to 3 ("TEST.INF", "README", "LONGFILE.TEX").
std::string DosName83(std::string_view name);

// The upper-case stem the stop line names: text before the first "." cut to 8,
// so the stop line names the same file as EncodedFileName.
std::string StopLineStem(std::string_view name);

// Packed DOS time (date word << 16 | time word) of a broken-down local time
// (platform/dos_time.h).
std::uint32_t PackDosTime(const std::tm& local);

// The single lines. Each returns exactly kLineLength bytes.
std::string HeaderLine(std::string_view name, std::size_t file_size,
                       std::size_t code_lines);
std::string NameLine(std::string_view name);
std::string CodeLine(std::span<const unsigned char, kBytesPerCodeLine> bytes,
                     unsigned line_number);
std::string StopLine(std::string_view name, std::uint32_t dos_time);

// The whole encoded file as lines without their CR LF: header, name line,
// code lines, stop line. Empty when the bytes are empty or do not fit one
// part (more than kMaxFileSize). `name` is the bare file name.
std::vector<std::string> EncodeSevenPlus(std::span<const unsigned char> bytes,
                                         std::string_view name,
                                         std::uint32_t dos_time);

}  // namespace quail7pl

#endif  // QUAIL7PL_SEVENPLUS_CODE_H_
