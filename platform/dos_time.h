// The packed DOS form of a date and time, as the host's file system keeps
// last-write times and the 7plus stop line carries them: the date word
// (years since 1980, month, day) in the upper 16 bits, the time word (hours,
// minutes, seconds / 2) in the lower. Shared by both platform files and the
// encoder library, so that every reader of a time packs it alike.
#ifndef VELLUMIX_PLATFORM_DOS_TIME_H_
#define VELLUMIX_PLATFORM_DOS_TIME_H_

#include <cstdint>

namespace vellumix::platform {

// A local wall-clock time; month 1 to 12.
struct WallClock {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// DOS cannot count before 1980 or after 2107: such times give the first or
// the last moment it can hold.
constexpr std::uint32_t PackDosTime(const WallClock& t) {
  if (t.year < 1980) return std::uint32_t{(1u << 5) | 1u} << 16;
  if (t.year > 2107) return (std::uint32_t{(127u << 9) | (12u << 5) | 31u} << 16) | ((23u << 11) | (59u << 5) | 29u);
  const auto date = static_cast<std::uint32_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day);
  // Seconds count in twos; a leap second 60 stays within the field.
  const auto time = static_cast<std::uint32_t>((t.hour << 11) | (t.minute << 5) | ((t.second > 59 ? 59 : t.second) / 2));
  return (date << 16) | time;
}

// The wall-clock time a packed DOS time holds, to its two seconds.
constexpr WallClock UnpackDosTime(std::uint32_t packed) {
  const std::uint32_t date = packed >> 16;
  const std::uint32_t time = packed & 0xFFFFu;
  return WallClock{static_cast<int>(1980 + (date >> 9)), static_cast<int>((date >> 5) & 15u),
                   static_cast<int>(date & 31u),         static_cast<int>(time >> 11),
                   static_cast<int>((time >> 5) & 63u),  static_cast<int>((time & 31u) * 2)};
}

}  // namespace vellumix::platform

#endif  // VELLUMIX_PLATFORM_DOS_TIME_H_
