// The terminal on POSIX: it shows what its own encoding makes of the bytes,
// so the station's Windows-1252 text is written as it stands, a character
// it has no byte for as its code alone; and a terminal outlives the
// programs it runs, so none waits for a key.
#include <cstdio>

#include "platform/character_marks.h"
#include "platform/console_text.h"
#include "platform/platform.h"

namespace vellumix::platform {

void WriteStandardText(StandardStream stream, std::string_view text) {
  const std::string bytes = WithCodesAlone(text);
  std::fwrite(bytes.data(), 1, bytes.size(), stream == StandardStream::kOutput ? stdout : stderr);
}

void WriteToStartersConsole(std::string_view text) { WriteStandardText(StandardStream::kOutput, text); }

bool AloneInItsConsole() { return false; }

void WaitForEnter(std::string_view) {}

}  // namespace vellumix::platform
