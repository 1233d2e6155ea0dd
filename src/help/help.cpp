// Placeholder until the manual lands.
#include "help/help.h"

namespace help {
void print_extended_help(platform::Output&) {}
}  // namespace help
