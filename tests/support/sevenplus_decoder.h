// The tests' one 7plus (version 2.2) decoder for one-part files, written from
// the format alone and sharing no code with the encoder (its CRC table is
// built from the generator values), so that tests check what a receiving
// station would decode: every check sum and every fixed byte is verified.
#ifndef VELLUMIX_TESTS_SUPPORT_SEVENPLUS_DECODER_H_
#define VELLUMIX_TESTS_SUPPORT_SEVENPLUS_DECODER_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace vellumix::testing {

struct DecodedSevenPlus {
  std::string error;        // empty when the code decoded cleanly
  std::string header_name;  // the 8.3 name of the header line, trimmed
  std::string name;         // the name line's name
  std::string stop_stem;    // the name in the stop line, before ".7PL"
  std::uint32_t dos_time = 0;
  std::string bytes;        // the file's contents
  // The text is the code alone, every line ended by CR LF: what the
  // encoder's own file must be.
  bool code_alone = false;
};

// Decodes the one-part 7plus file in `text`. Lines end with "\n" or "\r\n";
// lines before the header line and after the stop line are passed over, as
// a station's decoder passes over a message's own lines.
DecodedSevenPlus DecodeSevenPlus(std::string_view text);

// The 16-bit CRC of the code.
std::uint16_t SevenPlusCrc(std::string_view bytes);

// The digit 0..215 a code character stands for, -1 for any other byte.
int SevenPlusDigit(unsigned char c);

// What is wrong with the end of a header, name or stop line (bytes 62-68:
// the marks, the kind byte, the mini-CRC and the line CRC); empty when
// nothing is.
std::string SevenPlusLineTailError(std::string_view line, unsigned char kind);

}  // namespace vellumix::testing

#endif  // VELLUMIX_TESTS_SUPPORT_SEVENPLUS_DECODER_H_
