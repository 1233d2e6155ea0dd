#pragma once

#include <cstddef>

#include "cli/message_router.h"

namespace cli {

inline constexpr int fileFailedStatus = 4;
inline constexpr int nothingMatchedStatus = 5;

// The exit status --status=strict gives a run that ended with `status`: a
// status of its own (an abort, a journal that failed) stands; else 4 when a
// message told of a file not transferred, its source kept or a spec dropped,
// 5 when every one of the `specCount` specs matched nothing, 0 otherwise.
int strict_status(int status, const MessageTally& tally, std::size_t specCount);

}  // namespace cli
