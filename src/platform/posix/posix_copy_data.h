#pragma once

#include <sys/types.h>

namespace platform {

// Copies the first `size` bytes of `in` to `out` extent by extent: only the
// source's data is copied, its holes stay holes, and `out` ends `size` long.
// A source that shrinks meanwhile ends the copy early. 0 or an errno value.
int copy_data_extents(int in, int out, off_t size);

// Gives `out` what it can of the source's owner, group and extended
// attributes (ACLs included), then its exact permission bits. Owner, group
// and attributes the process may not set are left as they are; 0, or the
// errno value of a failed change of the permission bits.
int keep_file_attributes(int in, int out, uid_t owner, gid_t group, mode_t mode);

}  // namespace platform
