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
