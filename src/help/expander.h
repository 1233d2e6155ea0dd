#pragma once

#include <cstddef>

#include "platform/console/output.h"

namespace help {

// Expands a splay-coded blob (four header bytes, then the bit stream, lowest
// bit of each byte first) to `out`, one write_char per symbol, CR dropped.
// Stops at the end symbol, which is never written, or at the end of the blob,
// whichever comes first: a truncated or corrupted blob is never read past
// `size` bytes.
void expand_blob(const unsigned char* blob, std::size_t size, platform::Output& out);

}  // namespace help
