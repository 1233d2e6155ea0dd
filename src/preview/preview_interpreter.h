#pragma once

#include <string>
#include <vector>

#include "platform/console/output.h"
#include "platform/dos/dos.h"

namespace preview {

// What a preview carries out in place of the interpreter a real run would
// start: the project's own, over the DOS view of the overlay, which reads and
// refuses each COPY as it would in a real run. Its output is not shown.
int run_unseen_interpreter(platform::DosServices& dos, platform::Output& out,
                           const std::vector<std::string>& args);

}  // namespace preview
