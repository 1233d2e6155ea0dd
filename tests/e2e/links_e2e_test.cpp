// Symbolic links to files, renamed and moved as the files they name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// Only the AsCopy cases put this line before their "Processed" line, so the expected output tells
// a copied file from a renamed link.
constexpr const char* copiedLine = "        1 File(s) copied\n";
constexpr const char* payload = "payload";
constexpr const char* targetPath = "c/STORE/REAL.BIN";

// What must lie at the destination: the link itself with its text unchanged, or a regular file
// holding the payload.
enum class Arrives { AsLink, AsCopy };

struct LinkCase {
  const char* description;
  const char* link;      // where the link lies, below the tree's root
  std::string linkText;  // empty: the target's absolute host path
  // The folder the run starts in, below the tree's root; relative names in `args` and in a -p
  // value count from here, not from the root.
  const char* cwd;
  std::vector<std::string> args;
  std::string expected;  // with the DOS interpreter's COPY lines
  std::string preview;   // what --preview says the run will do
  const char* destination;
  Arrives arrives;
};

// Each case builds a tree of its own, so the target's absolute path is not known when the table is
// written; an empty linkText asks for it here.
std::string text_of(const Tree& tree, const LinkCase& c) {
  return c.linkText.empty() ? tree.path(targetPath) : c.linkText;
}

void expect_arrived(const Tree& tree, const LinkCase& c) {
  std::filesystem::path at = tree.path(c.destination);
  EXPECT_EQ(tree.read(c.destination), payload);
  EXPECT_EQ(std::filesystem::is_symlink(at), c.arrives == Arrives::AsLink);
  // A failed EXPECT does not stop the function, so the entry is tested again: read_symlink throws
  // when the path is no link.
  if (c.arrives == Arrives::AsLink && std::filesystem::is_symlink(at)) {
    EXPECT_EQ(std::filesystem::read_symlink(at).string(), text_of(tree, c));
  }
}

TEST(LinksEndToEnd, ALinkGoesWhereItStillNamesItsFileOrIsCopied) {
  VORNIKAT_REQUIRE_POSIX_HOST("Windows hosts show no symbolic links");
  // A relative link's text counts from the folder the link lies in. "../STORE/REAL.BIN" names
  // c/STORE/REAL.BIN from c/A and from c/SUB alike, so that link may move as it is; from c/A/INNER
  // it would name c/A/STORE/REAL.BIN, so the contents are copied instead.
  const LinkCase cases[] = {
      {"a relative link renamed in place stays valid",
       "c/L.DAT",
       "STORE/REAL.BIN",
       "c",
       {"L.DAT", "-s", "-v"},
       "Processed L.DAT to L.000 successfully.\n",
       "Would rename L.DAT to L.000\n",
       "c/L.000",
       Arrives::AsLink},
      {"a relative link that would dangle in another folder is copied there",
       "c/L.DAT",
       "STORE/REAL.BIN",
       "c",
       {"L.DAT", "-s", "-v", "-p:SUB"},
       std::string(copiedLine) + "Processed L.DAT to SUB\\L.000 successfully.\n",
       "Would move L.DAT to SUB\\L.000\n",
       "c/SUB/L.000",
       Arrives::AsCopy},
      {"a relative link that would name another file there is copied",
       "c/A/L.DAT",
       "../STORE/REAL.BIN",
       "c/A",
       {"L.DAT", "-s", "-v", "-p:\\A\\INNER"},
       std::string(copiedLine) + "Processed L.DAT to \\A\\INNER\\L.000 successfully.\n",
       "Would move L.DAT to \\A\\INNER\\L.000\n",
       "c/A/INNER/L.000",
       Arrives::AsCopy},
      {"an absolute link moved into another folder is renamed as a link",
       "c/L.DAT",
       "",
       "c",
       {"L.DAT", "-s", "-v", "-p:SUB"},
       "Processed L.DAT to SUB\\L.000 successfully.\n",
       "Would rename L.DAT to SUB\\L.000\n",
       "c/SUB/L.000",
       Arrives::AsLink},
      {"a relative link that still names its file from there is renamed as a link",
       "c/A/L.DAT",
       "../STORE/REAL.BIN",
       "c/A",
       {"L.DAT", "-s", "-v", "-p:\\SUB"},
       "Processed L.DAT to \\SUB\\L.000 successfully.\n",
       "Would rename L.DAT to \\SUB\\L.000\n",
       "c/SUB/L.000",
       Arrives::AsLink},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file(targetPath, payload);
    tree.directory("c/SUB");
    tree.directory("c/A/INNER");
    tree.symlink(c.link, text_of(tree, c));
    auto before = tree.snapshot();
    std::vector<std::string> previewArgs = c.args;
    previewArgs.push_back("--preview");
    RunResult preview = tree.run({.args = previewArgs, .cwd = c.cwd});
    EXPECT_EQ(preview.out, c.preview);
    // The preview must leave the tree as it was, also because the real run below starts from the
    // same tree.
    EXPECT_EQ(tree.snapshot(), before);
    RunResult r = tree.run({.args = c.args, .cwd = c.cwd});
    EXPECT_EQ(r.out, with_host_copy_output(c.expected));
    EXPECT_EQ(r.err, host_copy_errors(c.expected));
    EXPECT_EQ(r.status, 0);
    expect_arrived(tree, c);
    // symlink_status looks at the link itself. Following it would report a dangling link as absent
    // and hide one left behind.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(tree.path(c.link))));
    EXPECT_EQ(tree.read(targetPath), payload);
    EXPECT_FALSE(std::filesystem::is_symlink(tree.path(targetPath)));
  }
}

}  // namespace
}  // namespace e2e
