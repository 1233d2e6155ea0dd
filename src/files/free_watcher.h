#pragma once

#include <optional>
#include <string>

#include "files/chained_watcher.h"

namespace files {

// Gives a template's S or L the next free value, as -s and -d search: each
// value whose name some entry holds is passed by, and a transfer that finds
// its name taken meanwhile (another run took it first: the no-replace rename
// or copy is the test) moves on to the next value. L tries no letter before
// A to Z and AA to ZZ. Every transfer is handed on to `inner`, when there is one.
class FreeWatcher : public ChainedWatcher {
 public:
  explicit FreeWatcher(TransferWatcher* inner) : ChainedWatcher(inner) {}

  void finished(const Transfer& transfer, TransferEnd end) override;
  bool takes_over(FileJob& job, const SourceFile& file, const std::string& sourcePath) override;

 private:
  std::optional<std::string> free_name(FileJob& job, const SourceFile& file,
                                       const std::string& sourcePath);
  bool lost_to_another(FileJob& job, const std::string& sourcePath, const std::string& name);

  TransferEnd lastEnd_ = TransferEnd::Done;
};

// Whether a run's naming can take free values: the template is the naming
// mode and holds S or L.
bool template_has_free_values(const settings::RunOptions& options, const naming::NamingPlan& plan);

}  // namespace files
