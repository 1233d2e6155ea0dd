#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/console/output.h"

namespace help {

// The heading that opens the manual, printed above it by -?.
inline constexpr std::string_view manualHeading = "Extended help information:";

// Expands the stored manual to the output, in one pass, CR dropped.
void print_extended_help(platform::Output& out);

// The stored manual as built into the program: four header bytes, then the
// splay-coded text.
std::span<const unsigned char> manual_blob();

}  // namespace help
