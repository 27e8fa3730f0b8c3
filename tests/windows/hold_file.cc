// Holds a file as another program on an operator's PC does (a virus
// scanner, an indexer, a sync client): opened sharing nothing, or only
// reading, for a set time.
//   hold_file PATH SECONDS none|read READY
// Writes the file READY once the file is held, so that a test starts its
// run only then; exits 0 when the time is up, 2 when the file cannot be held.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: hold_file PATH SECONDS none|read READY\n");
    return 2;
  }
  const DWORD share = std::strcmp(argv[3], "read") == 0 ? FILE_SHARE_READ : 0;
  const double seconds = std::atof(argv[2]);
  HANDLE held = CreateFileA(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "hold_file: cannot open %s: error %lu\n", argv[1], GetLastError());
    return 2;
  }
  HANDLE ready = CreateFileA(argv[4], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
  Sleep(static_cast<DWORD>(seconds * 1000));
  CloseHandle(held);
  return 0;
}
