#include "driver/run.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  return vellumix::RunVellumix(vellumix::platform::CommandLineText(argc, argv));
}
