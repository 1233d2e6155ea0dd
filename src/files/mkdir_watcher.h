#pragma once

#include <string>

#include "files/chained_watcher.h"

namespace files {

// Makes the missing folders of the destination path, once a run, when the
// walk hands over its first file (before that file's name is chosen), each
// inside the one before from its drive's root, never through a link. Each
// folder made is told down the chain (the journal records it, a preview tells
// it) and, with -v, said in one line. A folder that cannot be made is said
// once; the files then fail as they do without the option.
class MkdirWatcher : public ChainedWatcher {
 public:
  explicit MkdirWatcher(TransferWatcher* inner) : ChainedWatcher(inner) {}

  bool takes_over(FileJob& job, const SourceFile& file, const std::string& sourcePath) override;

 private:
  void make_missing_folders(FileJob& job);
  // False, after one line saying why, when the folder is not there and cannot be made.
  bool make_folder(FileJob& job, const std::string& folder, const std::string& name);

  bool tried_ = false;
};

}  // namespace files
