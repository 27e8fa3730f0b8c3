#include <string>

#include "driver/run_message.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  vellumix::platform::QuietSystemErrors();
  vellumix::platform::ReserveWorkingMemory();
  const std::string command_line = vellumix::platform::CommandLineText(argc, argv);
  // The host never passes it; an operator who tries it must not have the
  // current folder taken for a station (its lock taken, its leftovers
  // swept). The version is in vellumix-check's first line.
  if (command_line == "--version") return 0;
  return vellumix::RunVellumix(command_line);
}
