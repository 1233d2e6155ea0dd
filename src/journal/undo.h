#pragma once

#include <string>

#include "platform/console/output.h"
#include "platform/host_dos/host_files.h"

namespace journal {

// Takes back the completed transfers of the journal at a host path, last
// first: a rename is renamed back, a copy deleted, a move copied back,
// compared, flushed and then deleted at its new name. A transfer is taken
// back only while the file at its new name is the one the run made (same
// identity, size and modification time) and its old name is free; anything
// else is reported and left alone, as is a transfer the run was stopped in
// and every line that is no record. Each reversal is journaled like a
// transfer, so a transfer is never taken back twice. Returns the exit
// status: 0 when nothing was left alone.
int undo(platform::HostFiles& files, platform::Output& out, const std::string& path);

}  // namespace journal
