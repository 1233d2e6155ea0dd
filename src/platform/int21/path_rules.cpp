/*
 * Checks a parsed path by walking its components while counting the depth below the drive's root.
 * A rooted path starts at 0, another at the depth the caller passes in, which depth_of() works out
 * from DOS's current directory text. Nothing here calls DOS.
 */
#include "platform/int21/path_rules.h"

#include "platform/dos/dos_names.h"
#include "platform/dos/wildcard.h"

namespace platform::int21 {

namespace {

bool names_directory(const std::string& part) { return part == "." || part == ".."; }

// Steps through one directory component; false above the root or for a bad name.
bool step(const std::string& part, int& depth) {
  if (part == ".") return true;
  // The depth is tested before it drops: from depth 2, a third ".." is refused.
  if (part == "..") return depth-- > 0;
  if (!dos_name_of(part)) return false;
  ++depth;
  return true;
}

bool fits_use(const std::string& last, PathUse use) {
  if (use == PathUse::Search) return fcb_template(last).has_value();
  return !has_wildcard(last) && dos_name_of(last).has_value();
}

}  // namespace

bool passes_dos_rules(const DosPath& path, PathUse use, int startDepth) {
  if (!path.valid) return false;
  if (!path.drive && !path.rooted && path.parts.empty()) return false;  // an empty path
  int depth = path.rooted ? 0 : startDepth;
  bool endsAtDirectory =
      path.trailingSeparator || path.parts.empty() || names_directory(path.parts.back());
  if (endsAtDirectory && use != PathUse::Any) return false;
  // A final name is left out of the walk, because fits_use() judges it by the intended use.
  std::size_t inner = endsAtDirectory ? path.parts.size() : path.parts.size() - 1;
  for (std::size_t i = 0; i < inner; ++i) {
    if (!step(path.parts[i], depth)) return false;
  }
  return endsAtDirectory || fits_use(path.parts.back(), use);
}

// Names are not checked here, so a component that is no valid DOS name still counts as one level.
bool climbs_above_root(const DosPath& path, int startDepth) {
  if (!path.valid) return false;
  int depth = path.rooted ? 0 : startDepth;
  for (const std::string& part : path.parts) {
    if (part == "..") {
      if (depth-- == 0) return true;
    } else if (part != ".") {
      ++depth;
    }
  }
  return false;
}

int depth_of(std::string_view currentDirectory) {
  if (currentDirectory.empty()) return 0;
  int depth = 1;
  for (char c : currentDirectory) depth += c == '\\' ? 1 : 0;
  return depth;
}

}  // namespace platform::int21
