// The 7plus encoder library: the program loads it at run time (QUAIL7PL.DLL on
// Windows, libquail7pl.so on POSIX) and calls Do7plus by name.
#ifndef QUAIL7PL_QUAIL7PL_H_
#define QUAIL7PL_QUAIL7PL_H_

#if defined(_WIN32)
#define QUAIL7PL_EXPORT __declspec(dllexport)
#elif defined(__GNUC__)
#define QUAIL7PL_EXPORT __attribute__((visibility("default")))
#else
#define QUAIL7PL_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Encodes the file `name` (in the current folder) into `name` up to its first
// "." plus ".7pl", lines ended by CR LF. A missing or empty file, or one larger
// than one part (31,744 bytes), gets no output file. The output appears whole
// or not at all. Returns 0 when the file was written, -1 otherwise; callers
// may ignore the result and look for the file instead.
QUAIL7PL_EXPORT int Do7plus(const char* name);

#ifdef __cplusplus
}

#include <string>
#include <string_view>

namespace quail7pl {

// The name Do7plus writes its output under: the input's name up to its
// first ".", and ".7pl". Callers look for the output by this name.
inline std::string EncodedFileName(std::string_view name) {
  return std::string(name.substr(0, name.find('.'))) + ".7pl";
}

}  // namespace quail7pl
#endif

#endif  // QUAIL7PL_QUAIL7PL_H_
