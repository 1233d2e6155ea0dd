// Placeholder until the interpreter lands.
#include "interpreter/interpreter.h"

namespace interpreter {
int run(platform::Host&, platform::Output&, const std::vector<std::string>&) { return 1; }
}  // namespace interpreter
