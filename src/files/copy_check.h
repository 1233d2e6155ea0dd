#pragma once

#include <string_view>

#include "platform/dos/dos.h"

namespace files {

// Why a copy cannot stand in for its source, as a message pattern taking the
// source and the copy (each "%s"), or empty when it can. `found` is the source
// as it was before the copy began; `source` and `copy` are as they stand now
// (null when they could not be looked at).
std::string_view copy_mismatch(const platform::FileFacts* found, const platform::FileFacts* source,
                               const platform::FileFacts* copy);

}  // namespace files
