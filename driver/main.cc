#include "driver/run_message.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  vellumix::platform::QuietSystemErrors();
  return vellumix::RunVellumix(vellumix::platform::CommandLineText(argc, argv));
}
