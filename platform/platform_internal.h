// What the platform-neutral part of the layer asks of each implementation.
#ifndef VELLUMIX_PLATFORM_PLATFORM_INTERNAL_H_
#define VELLUMIX_PLATFORM_PLATFORM_INTERNAL_H_

#include <cstdint>
#include <optional>

namespace vellumix::platform {

// The clock a test has fixed, if any.
std::optional<std::int64_t> FixedClockForTesting();

// Give an open file or a loaded library back to the operating system.
void CloseFileHandle(std::intptr_t handle);
void ReleaseLibrary(void* handle);

}  // namespace vellumix::platform

#endif  // VELLUMIX_PLATFORM_PLATFORM_INTERNAL_H_
