#include "driver/run.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  vellumix::platform::QuietSystemErrors();
  return vellumix::RunVellumix(vellumix::platform::CommandLineText(argc, argv));
}
