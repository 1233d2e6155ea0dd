// Runs onto a file system with no room left: a small tmpfs mounted in the
// tree, in a mount namespace of the test process's own that every run of the
// program inherits and that goes with the process. A copy that finds no room
// fails with the interpreter's line and leaves nothing behind; a rename,
// which writes no data, still works; a journal that fills up stops the run,
// and what it recorded is taken back once there is room again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "journal/journal_record.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

constexpr const char* posixOnly = "mounts a small tmpfs, which only a Linux host can";

// The process's own copy of the mounts, made once: a mount made here is seen
// by the runs it starts and by no one else, and goes when the process ends.
std::string private_mounts() {
  static const std::string why = [] {
    if (geteuid() != 0) return std::string("needs root to mount a tmpfs");
    if (unshare(CLONE_NEWNS) != 0)
      return std::string("no mount namespace of its own: ") + std::strerror(errno);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::string("the mounts cannot be made private: ") + std::strerror(errno);
    return std::string();
  }();
  return why;
}

// A tmpfs of `size` over a folder of the tree, unmounted before the tree goes.
class SmallFileSystem {
 public:
  SmallFileSystem(const Tree& tree, const std::string& folder, const std::string& size)
      : path_(tree.path(folder)) {
    why_ = private_mounts();
    if (!why_.empty()) return;
    tree.directory(folder);
    std::string options = "size=" + size;
    if (mount("vornikat-full", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      why_ = std::string("a tmpfs cannot be mounted: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallFileSystem() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  // Why it could not be mounted, or empty.
  const std::string& why_not() const { return why_; }

 private:
  std::string path_;
  std::string why_;
  bool mounted_ = false;
};

// Writes a file of `bytes`, or, without them, one that takes every block left.
void filler(const std::string& path, std::optional<std::size_t> bytes = std::nullopt) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path;
  const std::string block(4096, 'f');
  std::size_t left = bytes.value_or(SIZE_MAX);
  while (left > 0) {
    std::size_t piece = std::min(left, block.size());
    ssize_t written = write(fd, block.data(), piece);
    if (written <= 0) break;
    left -= static_cast<std::size_t>(written);
  }
  close(fd);
  if (bytes) {
    ASSERT_EQ(left, 0u) << "the filler does not fit";
  }
}

// Every entry of a folder, hidden ones too.
Names everything_in(const std::string& path) {
  Names names;
  for (const auto& entry : fs::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

#define VORNIKAT_REQUIRE_SMALL_FILE_SYSTEM(fileSystem)                           \
  do {                                                                           \
    if (!(fileSystem).why_not().empty()) GTEST_SKIP() << (fileSystem).why_not(); \
  } while (false)

// A move or copy onto a full drive D: the interpreter finds no room, the
// program reports E009 and keeps the source; neither the copy nor a hidden
// temporary is left on either drive. Once there is room, the same run
// finishes. Without /proc the copy is written to a hidden temporary file
// first rather than to an unnamed one: that one goes too.
TEST(TransferEndToEnd, AFullDriveRefusesTheCopyAndLeavesNothingBehind) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  struct Case {
    const char* description;
    Names switches;
    bool hideProc;
    Names sourceAfter;  // what C: holds once the rerun is done
  };
  const Case cases[] = {
      {"a move", {"-s", "-v"}, false, {}},
      {"a copy", {"-s", "-v", "-c"}, false, {"BIG.DAT"}},
      {"a move through a hidden temporary file", {"-s", "-v"}, true, {}},
  };
  const std::string content(100000, 'b');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
#if defined(__SANITIZE_ADDRESS__)
    if (c.hideProc) continue;  // the sanitizers' own checks read /proc
#endif
    Tree tree;
    SmallFileSystem drive(tree, "d", "256k");
    VORNIKAT_REQUIRE_SMALL_FILE_SYSTEM(drive);
    tree.directory("d/OUT");
    tree.file("c/BIG.DAT", content);
    filler(tree.path("d/FILLER.BIN"));
    RunSpec spec;
    spec.args = {"BIG.DAT", "-p:D:\\OUT"};
    spec.args.insert(spec.args.end(), c.switches.begin(), c.switches.end());
    if (c.hideProc) {
      spec.args.insert(spec.args.begin(),
                       {"-m", "/bin/sh", "-c", "mount -t tmpfs none /proc && exec \"$0\" \"$@\"",
                        VORNIKAT_BINARY});
      spec.binary = "/usr/bin/unshare";
    }

    RunResult full = tree.run(spec);
    EXPECT_EQ(full.out,
              "Insufficient disk space\n        0 File(s) copied\n"
              "E009:- Copy of BIG.DAT to D:\\OUT\\BIG.000 failed.\n");
    EXPECT_EQ(full.err, "");
    EXPECT_EQ(full.status, 0);
    EXPECT_EQ(tree.read("c/BIG.DAT"), content);
    EXPECT_EQ(everything_in(tree.path("c")), Names{"BIG.DAT"});
    EXPECT_EQ(everything_in(tree.path("d/OUT")), Names{});
    EXPECT_EQ(everything_in(tree.path("d")), (Names{"FILLER.BIN", "OUT"}));

    fs::remove(tree.path("d/FILLER.BIN"));
    RunResult roomy = tree.run(spec);
    EXPECT_EQ(roomy.out,
              "        1 File(s) copied\nProcessed BIG.DAT to D:\\OUT\\BIG.000 successfully.\n");
    EXPECT_EQ(roomy.status, 0);
    EXPECT_EQ(everything_in(tree.path("d/OUT")), Names{"BIG.000"});
    EXPECT_EQ(tree.read("d/OUT/BIG.000"), content);
    EXPECT_EQ(everything_in(tree.path("c")), c.sourceAfter);
  }
}

// A rename writes no data: on a drive with no block left it is made, in its
// folder and into another folder of the drive.
TEST(TransferEndToEnd, ARenameOnAFullDriveIsStillMade) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  struct Case {
    const char* description;
    Names args;
    const char* said;
    const char* madeAt;  // below d/
  };
  const Case cases[] = {
      {"in its folder",
       {"A.DAT", "-s", "-v"},
       "Processed A.DAT to A.000 successfully.\n",
       "IN/A.000"},
      {"into another folder",
       {"A.DAT", "-s", "-v", "-p:D:\\OTHER"},
       "Processed A.DAT to D:\\OTHER\\A.000 successfully.\n",
       "OTHER/A.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    SmallFileSystem drive(tree, "d", "256k");
    VORNIKAT_REQUIRE_SMALL_FILE_SYSTEM(drive);
    tree.file("d/IN/A.DAT", "alpha");
    tree.directory("d/OTHER");
    filler(tree.path("d/FILLER.BIN"));
    RunResult r = tree.run({.args = c.args, .cwd = "d/IN"});
    EXPECT_EQ(r.out, c.said);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(tree.exists("d/IN/A.DAT"));
    EXPECT_EQ(tree.read(std::string("d/") + c.madeAt), "alpha");
  }
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A snapshot without the journal's own file system.
std::map<std::string, std::string> drives_of(std::map<std::string, std::string> entries) {
  std::erase_if(entries, [](const auto& entry) { return entry.first.rfind("j", 0) == 0; });
  return entries;
}

constexpr int journaledFiles = 100;

std::string numbered(int n) { return "F" + std::to_string(100 + n); }

// A journal on a file system with room for a few dozen records, beside files
// it outlasts: the record that finds no room stops the run with one line, and
// the journal holds whole records only, one for every transfer begun. Every
// file is at its old name or its new one, and once there is room again the
// undo takes back every transfer the journal names at its new name; a file
// the undo leaves there is one it names. A journal on a file system already
// full starts nothing.
TEST(JournalEndToEnd, AJournalThatFillsItsDiskStopsTheRunAndIsTakenBack) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  struct Case {
    const char* description;
    Names switches;
    const char* movedTo;  // the folder a file's new name is in
    bool sourceStays;
    // A rename in hand is at its new name with its Begin's facts, a move in
    // hand keeps its source until its copy is recorded, and the undo takes
    // back both; a copy in hand may be named by no record yet.
    bool everyTransferTakenBack;
  };
  const Case cases[] = {
      {"renames", {"-s", "-v"}, "c", false, true},
      {"moves", {"-s", "-v", "-p:D:\\"}, "d", false, true},
      {"copies", {"-s", "-v", "-c", "-p:D:\\"}, "d", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    SmallFileSystem journalDisk(tree, "j", "64k");
    VORNIKAT_REQUIRE_SMALL_FILE_SYSTEM(journalDisk);
    const std::string journal = tree.path("j/run.jsonl");
    filler(tree.path("j/FILLER"), 53000);  // three pages of the sixteen are left
    for (int n = 0; n < journaledFiles; ++n) tree.file("c/" + numbered(n) + ".DAT", numbered(n));
    auto before = tree.snapshot();
    Names args = {"*.DAT", "--journal=" + journal};
    args.insert(args.end(), c.switches.begin(), c.switches.end());

    RunResult run = tree.run({.args = args});
    EXPECT_EQ(run.status, 1) << run.out;
    const std::string stop =
        "The journal " + journal + " cannot be written: no further file is transferred.\n";
    ASSERT_NE(run.out.find(stop), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(stop), run.out.rfind(stop));

    auto records = lines_of(file_text(journal));
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front() + "\n", journal::header_line());
    std::set<std::string> begun;
    for (std::size_t i = 1; i < records.size(); ++i) {
      auto record = journal::decode(records[i]);
      ASSERT_TRUE(record) << "line " << i + 1 << " is no whole record: " << records[i];
      if (record->kind == journal::RecordKind::Begin) begun.insert(record->to);
    }
    EXPECT_EQ(file_text(journal).back(), '\n');
    // Each file at its old name or its new one, whole; the number at a new name.
    auto madeNow = [&](bool recordedOnly) {
      int made = 0;
      for (int n = 0; n < journaledFiles; ++n) {
        SCOPED_TRACE(numbered(n));
        std::string madeAt =
            std::string(c.movedTo) + "/" + numbered(n) + "." + std::to_string(1000 + n).substr(1);
        bool there = tree.exists("c/" + numbered(n) + ".DAT");
        bool here = tree.exists(madeAt);
        EXPECT_TRUE(c.sourceStays ? there : there != here);
        if (there) {
          EXPECT_EQ(tree.read("c/" + numbered(n) + ".DAT"), numbered(n));
        }
        if (here) {
          EXPECT_EQ(tree.read(madeAt), numbered(n));
          EXPECT_TRUE(!recordedOnly || begun.count(tree.path(madeAt))) << "made without a record";
        }
        made += here ? 1 : 0;
      }
      return made;
    };
    int made = madeNow(true);
    EXPECT_GT(made, 0);
    EXPECT_LT(made, journaledFiles) << "the journal never filled";

    // An undo while the disk is still full stops where its own record finds
    // no room, and loses nothing either.
    RunResult stillFull = tree.run({.args = {"--undo=" + journal}});
    EXPECT_NE(stillFull.out.find("The journal " + journal +
                                 " cannot be written: nothing more is taken back.\n"),
              std::string::npos)
        << stillFull.out;
    EXPECT_EQ(stillFull.status, 1);
    madeNow(false);

    fs::remove(tree.path("j/FILLER"));
    RunResult back = tree.run({.args = {"--undo=" + journal}});
    for (const auto& [relative, content] : tree.snapshot()) {
      if (before.count(relative) || relative.rfind("j/", 0) == 0) continue;
      EXPECT_NE(back.out.find(tree.path(relative)), std::string::npos)
          << relative << " is left without a word:\n"
          << back.out;
    }
    for (const auto& [relative, content] : before)
      if (relative.rfind("c/", 0) == 0) {
        EXPECT_EQ(tree.read(relative), content) << relative;
      }
    if (c.everyTransferTakenBack) {
      EXPECT_EQ(drives_of(tree.snapshot()), drives_of(before));
    }
  }
}

// A new journal on a disk without room for its header: the run says so and
// changes nothing, leaving no empty journal behind either.
TEST(JournalEndToEnd, AJournalOnAFullDiskStartsNothing) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  Tree tree;
  SmallFileSystem journalDisk(tree, "j", "64k");
  VORNIKAT_REQUIRE_SMALL_FILE_SYSTEM(journalDisk);
  filler(tree.path("j/FILLER"));
  tree.file("c/A.DAT", "alpha");
  const std::string journal = tree.path("j/run.jsonl");
  RunResult r = tree.run({.args = {"A.DAT", "-s", "--journal=" + journal}});
  EXPECT_EQ(r.out, "The journal " + journal +
                       " cannot be written (is the disk full?): nothing was "
                       "changed.\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(tree.list("c"), Names{"A.DAT"});
  EXPECT_EQ(everything_in(tree.path("j")), Names{"FILLER"}) << "the journal it made is left";
}

}  // namespace
}  // namespace e2e
