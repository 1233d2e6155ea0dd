#pragma once

#include "platform/output.h"

namespace help {

// Expands the stored manual to the output, in one pass, CR dropped.
void print_extended_help(platform::Output& out);

}  // namespace help
