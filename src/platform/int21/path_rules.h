#pragma once

#include <string_view>

#include "platform/dos/dos_path.h"

// The program's DOS rules for a path, applied before DOS sees it, so that the
// real-DOS build refuses the same names and paths as the builds over a host,
// whatever a given DOS version would let through.
namespace platform::int21 {

enum class PathUse {
  Search,  // the last component is a search pattern: wildcards allowed, no device name
  Name,    // the last component is a name that is read, made or changed
  Any,     // a name, or a path that ends at a directory (a root, "\", "." or "..")
};

// True when the path may be handed to DOS: not empty, a valid drive prefix, no empty
// inner component, every directory component "." or ".." or a valid DOS name,
// no ".." above the drive's root, and a last component fit for `use` (no
// leading dot, no character DOS refuses or '+', no device name, wildcards only
// in a search). `startDepth` is the depth of the drive's current directory,
// read only for a path that does not start at the root.
bool passes_dos_rules(const DosPath& path, PathUse use, int startDepth);

// Whether the path's ".." components reach above the drive's root, counted
// from `startDepth` for a path that does not start at the root.
bool climbs_above_root(const DosPath& path, int startDepth);

// Whether the path's components must be walked from the current directory.
inline bool needs_current_depth(const DosPath& path) { return path.valid && !path.rooted; }

// The depth of a current directory as 47h gives it ("" for the root, "A\B" is 2).
int depth_of(std::string_view currentDirectory);

}  // namespace platform::int21
