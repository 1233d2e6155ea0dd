// Placeholder until the run driver lands.
#include "cli/cli.h"

namespace cli {
void show_usage(platform::Output&, const std::string&, Help) {}
int run(platform::Host&, platform::Output&, const std::vector<std::string>&) { return 1; }
}  // namespace cli
