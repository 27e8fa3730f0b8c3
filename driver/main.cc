#include <string>
#include <string_view>

#include "driver/run_message.h"
#include "platform/console_text.h"
#include "platform/platform.h"
#include "platform/program_file.h"

namespace {

// The version vellumix-check compares with its own, read from this file
// (on Windows from the version resource as well).
[[gnu::used]] constexpr char kVersionMarker[] = VELLUMIX_VERSION_MARKER VELLUMIX_VERSION;

// "--version" as typed: a command prompt keeps the blank before a "> v.txt"
// or a "&" in the line it passes on.
bool AsksForTheVersion(std::string_view command_line) {
  while (!command_line.empty() && (command_line.back() == ' ' || command_line.back() == '\t'))
    command_line.remove_suffix(1);
  return command_line == "--version";
}

}  // namespace

int main(int argc, char** argv) {
  vellumix::platform::QuietSystemErrors();
  vellumix::platform::ReserveWorkingMemory();
  const std::string command_line = vellumix::platform::CommandLineText(argc, argv);
  // The host never passes it; an operator who types it sees the version,
  // and the current folder is not taken for a station (its lock taken, its
  // leftovers swept).
  if (AsksForTheVersion(command_line)) {
    vellumix::platform::WriteToStartersConsole("Vellumix " VELLUMIX_VERSION "\n");
    return 0;
  }
  return vellumix::RunVellumix(command_line);
}
