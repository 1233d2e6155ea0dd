#pragma once

namespace platform {

// The DOS error code for an errno value: the one place the POSIX host maps
// its errors; -1 for an errno that no DOS code describes.
int dos_error_of_errno(int error);

}  // namespace platform
