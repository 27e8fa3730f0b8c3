// The 7plus format's check vector: the 99-byte file TEST.INF and the first
// four lines it encodes to (the stop line depends on the file's time).
// Shared by the encoder's tests and the decoder's.
#ifndef VELLUMIX_TESTS_SUPPORT_SEVENPLUS_CHECK_VECTOR_H_
#define VELLUMIX_TESTS_SUPPORT_SEVENPLUS_CHECK_VECTOR_H_

#include <array>
#include <string>
#include <string_view>

namespace vellumix::testing {

inline constexpr std::string_view kCheckVectorFile =
    "FILE.ZIP\r\nHoliday pictures\r\nHTMLIB\r\nCORVIN\r\nGO INFO\r\n"
    "The quick brown fox jumps over the lazy dog.\r\n";

// Header line, name line and the two code lines, in hex, line ends left out.
inline constexpr std::array<std::string_view, 4> kCheckVectorHex = {
    "20676f5f372b2e20303031206f662030303120544553542e494e46202020202030303030303939203030383020303032"
    "202837504c55532076322e322920b0b1b22abe3c27",
    "2f544553542e494e462f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f"
    "2f2f2f2f2f2f2f2f2f2f2f2f2f2fb0b1b22a7be342",
    "ef5b905cc92cdaa28841bf23c328c4ea65e5aa35374a9560af78d1cc4f993b33cb258f615eaed59263958fa13c9658ab"
    "34c9d424eee85287e7a98eab5d9787e8ed46219d73",
    "94b0f33c33a858c1fa88c5a682418d6355c5af4b9e3b5b46dda98eab21b15ec731f0a6758b4b7e262121212121212121"
    "21212121212121212121212121212121f8a9218678",
};

// The bytes that `hex` spells.
inline std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

// Line `i` (0-3) of the check vector as bytes.
inline std::string CheckVectorLine(std::size_t i) { return FromHex(kCheckVectorHex[i]); }

}  // namespace vellumix::testing

#endif  // VELLUMIX_TESTS_SUPPORT_SEVENPLUS_CHECK_VECTOR_H_
