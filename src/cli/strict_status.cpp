/*
 * Ranks a run's results into one exit status: the first test that holds decides.
 */
#include "cli/strict_status.h"

namespace cli {

int strict_status(int status, const MessageTally& tally, std::size_t specCount) {
  if (status != 0) return status;
  if (tally.failures > 0) return fileFailedStatus;
  if (specCount > 0 && tally.unmatched >= specCount) return nothingMatchedStatus;
  return 0;
}

}  // namespace cli
