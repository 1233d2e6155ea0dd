#pragma once

#include <string_view>

#include "platform/dos/dos.h"

namespace files {

// The file at the source's name is no longer the one that was copied.
inline constexpr std::string_view sourceReplaced =
    "%s is no longer the file that was copied to %s: the source is kept.\n";

// Why a copy cannot stand in for its source, as a message pattern taking the
// source and the copy (each "%s"), or empty when it can. `found` is the source
// as it was before the copy began; `source` and `copy` are as they stand now
// (null when they could not be looked at).
std::string_view copy_mismatch(const platform::FileFacts* found, const platform::FileFacts* source,
                               const platform::FileFacts* copy);

// Whether a mismatch is the copy's own (its size, time, owner or mode), with
// the source still the unchanged file that was found: only then the copy is
// a spare that a rerun would make again, and can go.
bool copy_at_fault(std::string_view mismatch);

}  // namespace files
