#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A DOS path taken apart, before any lookup: an optional drive letter
// (upper-cased: a: is A:), whether it starts at the root, its components as
// typed, and whether it ends in a separator. Both '\' and '/' separate.
struct DosPath {
  bool valid = false;  // false for a bad drive prefix or an empty inner component
  char drive = 0;      // 'A' to 'Z', or 0 when the path names none
  bool rooted = false;
  std::vector<std::string> parts;
  bool trailingSeparator = false;
};

DosPath parse_dos_path(std::string_view path);

// Whether a path begins with a drive prefix ("X:", as typed: the letter is not checked).
inline bool has_drive_prefix(std::string_view path) { return path.size() >= 2 && path[1] == ':'; }

// Joins a host directory and a name with one '/'.
std::string host_join(std::string_view dir, std::string_view name);

}  // namespace platform
