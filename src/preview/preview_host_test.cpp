#include "preview/preview_host.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/console/output.h"
#include "platform/dos/dos_errors.h"
#include "platform/fake/fake_host.h"
#include "platform/host_dos/host_dos.h"

namespace preview {
namespace {

std::vector<std::string> dos_names(platform::DosServices& dos, const std::string& pattern) {
  std::vector<std::string> names;
  platform::SearchRecord record;
  for (int found = dos.find_first(pattern, record); found == 0; found = dos.find_next(record))
    names.push_back(record.name);
  return names;
}

// A DOS view over the overlay sees each rename, removal and copy; the real
// host keeps every file as it was, and every directory the overlay opened
// on it is closed again.
TEST(PreviewHost, ShowsEveryChangeAndMakesNone) {
  platform::FakeHost real;
  real.add_file("/c/A.DAT", "a");
  real.add_file("/c/B.DAT", "b");
  real.add_file("/c/C.DAT", "c");
  real.add_directory("/c/SUB");
  {
    PreviewHost overlay(real, real);
    platform::StringOutput out;
    {
      platform::HostDos dos(overlay, real, real, out);
      EXPECT_EQ(dos.rename("A.DAT", "SUB\\A.000"), 0);
      EXPECT_EQ(dos.remove("B.DAT"), 0);
      EXPECT_EQ(dos.copy_file("C.DAT", "SUB\\C.001").outcome, platform::CopyOutcome::Copied);
      EXPECT_EQ(dos.copy_file("C.DAT", "SUB\\C.001").outcome, platform::CopyOutcome::Exists);
      EXPECT_EQ(dos.rename("C.DAT", "SUB\\A.000"), platform::dos_error::accessDenied);
      EXPECT_EQ(dos.rename("B.DAT", "B.000"), platform::dos_error::fileNotFound);
    }
    // A later view over the same overlay, as the interpreter a run starts has.
    platform::HostDos again(overlay, real, real, out);
    EXPECT_EQ(dos_names(again, "*.*"), std::vector<std::string>({"C.DAT"}));
    EXPECT_EQ(dos_names(again, "SUB\\*.*"), std::vector<std::string>({"A.000", "C.001"}));
    EXPECT_EQ(out.text(), "");
  }
  EXPECT_EQ(real.names_in("/c"), std::vector<std::string>({"A.DAT", "B.DAT", "C.DAT", "SUB"}));
  EXPECT_TRUE(real.names_in("/c/SUB").empty());
  EXPECT_EQ(real.open_directories(), 0u);
}

// A folder the overlay made stands in the view as the real one would after a
// real run: found, listed, taking renames and copies; the real host gains
// nothing, and a folder that holds anything is not removed.
TEST(PreviewHost, AFolderItMakesTakesFilesAndMakesNoneOnTheHost) {
  platform::FakeHost real;
  real.add_file("/c/A.DAT", "a");
  real.add_file("/c/B.DAT", "b");
  real.add_file("/c/TAKEN", "t");
  {
    PreviewHost overlay(real, real);
    platform::StringOutput out;
    platform::HostDos dos(overlay, real, real, out);
    EXPECT_EQ(dos.make_directory("NEW"), 0);
    EXPECT_EQ(dos.make_directory("NEW\\SUB"), 0);
    EXPECT_EQ(dos.make_directory("NEW"), platform::dos_error::fileExists);
    EXPECT_EQ(dos.make_directory("TAKEN"), platform::dos_error::fileExists);
    EXPECT_EQ(dos.rename("A.DAT", "NEW\\SUB\\A.000"), 0);
    EXPECT_EQ(dos.copy_file("B.DAT", "NEW\\B.001").outcome, platform::CopyOutcome::Copied);
    EXPECT_EQ(dos_names(dos, "NEW\\SUB\\*.*"), std::vector<std::string>({"A.000"}));
    EXPECT_EQ(dos_names(dos, "NEW\\*.*"), std::vector<std::string>({"B.001"}));
    platform::FileFacts folder;
    ASSERT_EQ(dos.file_facts("NEW\\SUB", folder), 0);
    EXPECT_FALSE(folder.isFile);

    platform::HostDir root = overlay.open_root("/c");
    platform::HostDir made = overlay.open_directory(root, "NEW");
    ASSERT_NE(made, platform::noHostDir);
    EXPECT_EQ(overlay.remove_directory(made, "SUB"), platform::dos_error::directoryNotEmpty);
    EXPECT_EQ(overlay.remove_file(made, "B.001"), 0);
    EXPECT_EQ(overlay.remove_directory(root, "TAKEN"), platform::dos_error::accessDenied);
    overlay.close_directory(made);
    overlay.close_directory(root);
  }
  EXPECT_EQ(real.names_in("/c"), std::vector<std::string>({"A.DAT", "B.DAT", "TAKEN"}));
  EXPECT_EQ(real.open_directories(), 0u);
}

// The interpreter's copy gives the file to the process's user unless the
// process may give it away (root) or owns it already: a move whose copy
// cannot keep the owner keeps its source, in the preview as in the run.
TEST(PreviewHost, ACopyKeepsTheOwnerOnlyWhereTheInterpreterCould) {
  struct Case {
    const char* description;
    std::optional<std::uint32_t> user;
    std::uint32_t copyOwner;
  };
  const Case cases[] = {
      {"another user's file", 500, 500},
      {"the user's own file", 501, 501},
      {"root keeps every owner", 0, 501},
      {"a host without owners", std::nullopt, 501},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    platform::FakeHost real;
    real.add_file("/c/A.DAT", "a");
    real.set_owner("/c/A.DAT", 501, 0644);
    if (c.user) real.set_user_identity(*c.user);
    PreviewHost overlay(real, real);
    platform::HostDir dir = overlay.open_root("/c");
    ASSERT_EQ(overlay.copy_file_no_replace(dir, "A.DAT", dir, "A.000"), 0);
    platform::HostStat copy;
    ASSERT_EQ(overlay.stat(dir, "A.000", copy), 0);
    EXPECT_EQ(copy.owner, c.copyOwner);
    overlay.close_directory(dir);
  }
}

}  // namespace
}  // namespace preview
