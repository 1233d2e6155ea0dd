#pragma once

#include "platform/host/file_system.h"
#include "platform/host/host_system.h"
#include "platform/host/program_runner.h"

namespace platform {

// The seam to the operating system, in three parts: its file system, the
// programs it runs, and the system itself. A host gives all three; the
// layer above takes each part on its own, so that one can be replaced (a
// preview overlays the file system alone). Handed to the logic, never global.
class Host : public FileSystem, public ProgramRunner, public HostSystem {};

}  // namespace platform
