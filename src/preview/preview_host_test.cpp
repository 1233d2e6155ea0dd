#include "preview/preview_host.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace preview
