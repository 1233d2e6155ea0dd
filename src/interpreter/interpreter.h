#pragma once

#include <string>
#include <vector>

#include "platform/console/output.h"
#include "platform/dos/dos.h"

namespace interpreter {

// The interpreter's whole run: args are its arguments without argv[0]
// ("/c" and the command text, in one piece or several). Files are copied
// through the DOS services. Returns the exit status.
int run(platform::DosServices& dos, platform::Output& out, const std::vector<std::string>& args);

}  // namespace interpreter
