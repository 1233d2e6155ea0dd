#pragma once

#include <functional>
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
  // Whether some entry holds a DOS path, asked of the host itself: the DOS
  // layer's view of a folder another run writes to may lag behind it.
  using TakenNow = std::function<bool(const std::string& dosPath)>;

  FreeWatcher(TransferWatcher* inner, TakenNow takenNow)
      : ChainedWatcher(inner), takenNow_(std::move(takenNow)) {}

  void finished(const Transfer& transfer, TransferEnd end) override;
  bool takes_over(FileJob& job, const SourceFile& file, const std::string& sourcePath) override;

 private:
  std::optional<std::string> free_name(FileJob& job, const SourceFile& file,
                                       const std::string& sourcePath);
  bool lost_to_another(FileJob& job, const std::string& sourcePath, const std::string& name);

  TakenNow takenNow_;
  TransferEnd lastEnd_ = TransferEnd::Done;
};

// Whether a run's naming can take free values: the template is the naming
// mode and holds S or L.
bool template_has_free_values(const settings::RunOptions& options, const naming::NamingPlan& plan);

}  // namespace files
