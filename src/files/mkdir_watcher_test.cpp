#include "files/mkdir_watcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/files_fixture.h"
#include "platform/dos/dos_errors.h"

namespace files {
namespace {

// The folders told down the chain, as the journal and a preview hear them.
class FolderLog : public TransferWatcher {
 public:
  bool starting(const Transfer&) override { return true; }
  void finished(const Transfer&, TransferEnd) override {}
  void made_folder(FileJob&, const std::string& folder) override { folders.push_back(folder); }
  std::vector<std::string> folders;
};

// Two files sent to a path whose folders are missing: each folder is made
// once, before the first file is named, inside the folder above it; one that
// cannot be made is said once and each file then fails as without the option.
TEST(MkdirWatcher, MakesEachMissingFolderOnceBeforeTheFirstFile) {
  struct Case {
    const char* description;
    const char* destination;
    bool failMake;
    std::vector<std::string> told;
    std::vector<std::string> calls;  // the host's mkdir calls
    const char* out;
  };
  const Case cases[] = {
      {"nested, on the current drive",
       "NEW\\SUB\\",
       false,
       {"NEW", "NEW\\SUB"},
       {"mkdir /c/NEW", "mkdir /c/NEW/SUB"},
       "Created folder NEW\nCreated folder NEW\\SUB\n"
       "Processed A.DAT to NEW\\SUB\\A.000 successfully.\n"
       "Processed B.DAT to NEW\\SUB\\B.001 successfully.\n"},
      {"only what is missing, rooted",
       "\\OLD\\NEW\\",
       false,
       {"\\OLD\\NEW"},
       {"mkdir /c/OLD/NEW"},
       "Created folder \\OLD\\NEW\n"
       "Processed A.DAT to \\OLD\\NEW\\A.000 successfully.\n"
       "Processed B.DAT to \\OLD\\NEW\\B.001 successfully.\n"},
      {"the host refuses: said once, then each file fails",
       "NEW\\",
       true,
       {},
       {"mkdir /c/NEW"},
       "Folder NEW cannot be created: access denied\n"
       "E010:- Rename of A.DAT to NEW\\A.000 failed, code 3\n"
       "E010:- Rename of B.DAT to NEW\\B.001 failed, code 3\n"},
      {"a path above the root makes nothing", "..\\NEW\\", false, {}, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    FilesFixture f;
    f.host.add_file("/c/A.DAT", "a");
    f.host.add_file("/c/B.DAT", "b");
    f.host.add_directory("/c/OLD");
    if (c.failMake) f.host.failNext.insert(platform::FakeOp::MakeDirectory);
    f.start();
    f.options.destinationPath = c.destination;
    f.options.verbose = true;
    FolderLog log;
    MkdirWatcher watcher(&log);
    f.job.watcher = &watcher;
    process_filespec(f.job, "*.DAT");
    EXPECT_EQ(log.folders, c.told);
    std::vector<std::string> made;
    for (const std::string& call : f.host.calls)
      if (call.starts_with("mkdir ")) made.push_back(call);
    EXPECT_EQ(made, c.calls);
    if (c.out) {
      EXPECT_EQ(f.text(), c.out);
    }
  }
}

}  // namespace
}  // namespace files
