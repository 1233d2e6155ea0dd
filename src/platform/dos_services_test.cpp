// The DOS view's rules, table by table, run against both hosts: the POSIX host
// in a temporary tree and the in-memory fake.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "platform/dos.h"
#include "platform/fake_host.h"
#include "platform/posix_host.h"
#include "platform/temp_tree_test_support.h"

namespace platform {
namespace {

using Names = std::vector<std::string>;

// A tree to test in, named by paths relative to its top; drive C is "c" and
// the working directory starts there.
class World {
 public:
  // The fixture destroys the world through a World pointer, so the derived class and the tree or
  // host it holds are cleaned up only with a virtual destructor.
  virtual ~World() = default;
  virtual Host& host() = 0;
  virtual void dir(const std::string& rel) = 0;
  // The defaults apply to calls made through World; the overrides do not repeat them, so a call on
  // a concrete world has to give all three arguments.
  virtual void file(const std::string& rel, const std::string& content = "",
                    bool writable = true) = 0;
  virtual void other(const std::string& rel) = 0;  // a fifo
  virtual bool has(const std::string& rel) = 0;
  virtual std::string content(const std::string& rel) = 0;
  virtual void map_drive(char letter, const std::string& rel) = 0;
  virtual void enter(const std::string& rel) = 0;
  virtual void set_writable(const std::string& rel, bool writable) = 0;
  // Lets more than one tick of the directory clock pass.
  virtual void settle() = 0;
};

class FakeWorld : public World {
 public:
  // No drive is mapped and no directory entered here, so the starting state World promises rests
  // on what FakeHost begins with.
  FakeWorld() { host_.add_directory("/c"); }
  Host& host() override { return host_; }
  void dir(const std::string& rel) override { host_.add_directory("/" + rel); }
  void file(const std::string& rel, const std::string& content, bool writable) override {
    host_.add_file("/" + rel, content, writable);
  }
  void other(const std::string& rel) override { host_.add_other("/" + rel); }
  bool has(const std::string& rel) override { return host_.has("/" + rel); }
  std::string content(const std::string& rel) override { return host_.content("/" + rel); }
  void map_drive(char letter, const std::string& rel) override {
    host_.map_drive(letter, "/" + rel);
  }
  void enter(const std::string& rel) override { host_.set_working_directory("/" + rel); }
  void set_writable(const std::string& rel, bool writable) override {
    host_.set_writable("/" + rel, writable);
  }
  void settle() override { host_.advance_clock(host_.change_tick() * 2); }

 private:
  FakeHost host_;
};

class PosixWorld : public World {
 public:
  PosixWorld() {
    tree_.dir("c");
    tree_.map_drive('C', "c");
    tree_.enter("c");
  }
  Host& host() override { return host_; }
  void dir(const std::string& rel) override { tree_.dir(rel); }
  void file(const std::string& rel, const std::string& content, bool writable) override {
    tree_.file(rel, content, writable ? 0644 : 0444);
  }
  void other(const std::string& rel) override { tree_.fifo(rel); }
  bool has(const std::string& rel) override { return tree_.has(rel); }
  std::string content(const std::string& rel) override { return tree_.content(rel); }
  void map_drive(char letter, const std::string& rel) override { tree_.map_drive(letter, rel); }
  void enter(const std::string& rel) override { tree_.enter(rel); }
  void set_writable(const std::string& rel, bool writable) override {
    chmod(tree_.path(rel).c_str(), writable ? 0644 : 0444);
  }
  void settle() override {
    // usleep takes microseconds, so the tick counts nanoseconds: a tick of 4,000,000 gives 8,000
    // for two ticks and 1,000 on top, 9 ms in all.
    usleep(static_cast<useconds_t>(host_.change_tick() * 2 / 1000 + 1000));
  }
  testing::TempTree& tree() { return tree_; }

 private:
  // Declared before the host, the tree is built first and removed last.
  testing::TempTree tree_;
  PosixHost host_{""};
};

// Runs each TEST_P once per host, the parameter naming the world to build. A test lays out its
// tree through w() and then acts through dos().
class DosView : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { fresh_world(); }
  // A new tree; the old one is gone first, so that its clean-up cannot undo
  // the new one's drive variables and working directory.
  void fresh_world() {
    dos_.reset();
    world_.reset();
    posix_ = nullptr;
    if (GetParam() == "posix") {
      posix_ = new PosixWorld;
      world_.reset(posix_);
    } else {
      world_ = std::make_unique<FakeWorld>();
    }
  }
  World& w() { return *world_; }
  // The services are created at the first call, after the test has made its files, mapped its
  // drives and entered its directory. Later calls in the same world share them, so a search and
  // the changes made during it meet in one object.
  DosServices& dos() {
    if (!dos_) dos_ = std::make_unique<DosServices>(world_->host(), out_);
    return *dos_;
  }
  // Collects names in the order the search returns them. Any nonzero result ends the loop, so an
  // invalid pattern, a missing directory and a search without a match all give an empty list.
  Names walk(const std::string& pattern) {
    Names names;
    SearchRecord record;
    for (int r = dos().find_first(pattern, record); r == 0; r = dos().find_next(record))
      names.push_back(record.name);
    return names;
  }
  // Not owned: world_ deletes the object, and the pointer is null for the fake host.
  PosixWorld* posix_ = nullptr;

 private:
  // Members are destroyed in reverse order, so dos_ goes before the output and the world whose
  // host it was given.
  std::unique_ptr<World> world_;
  StringOutput out_;
  std::unique_ptr<DosServices> dos_;
};

TEST_P(DosView, FindFirstMatchesAsDosDoes) {
  for (auto name : {"THIS.DAT", "THAT.DAT", "A.DAT", "AB.DAT", "ABC.DAT", "README", "x.txt",
                    "AXB.TXT", "A.TXT", "%&()^!~$.#@"})
    w().file(std::string("c/") + name);
  w().dir("c/SUBDIR");
  w().file("c/SUBDIR/IN.DAT");
  struct Case {
    const char* description;
    const char* pattern;
    Names expected;
  } cases[] = {
      {"star alone: names without an extension", "*", {"README"}},
      {"star dot star: every file, in DOS-name order", "*.*",
       {"%&()^!~$.#@", "A.DAT", "A.TXT", "AB.DAT", "ABC.DAT", "AXB.TXT", "README", "THAT.DAT",
        "THIS.DAT", "X.TXT"}},
      {"star dot: names without an extension", "*.", {"README"}},
      {"what follows a star is ignored", "A*B.TXT", {"A.TXT", "AXB.TXT"}},
      {"question marks match padding", "??.DAT", {"A.DAT", "AB.DAT"}},
      {"case is ignored", "th*.dat", {"THAT.DAT", "THIS.DAT"}},
      {"an exact name", "this.dat", {"THIS.DAT"}},
      {"a trailing dot is dropped", "README.", {"README"}},
      {"a cut exact name", "THIS.DATA", {"THIS.DAT"}},
      {"in a subdirectory", "subdir\\*.*", {"IN.DAT"}},
      {"through the root with slashes", "C:/SUBDIR/*.DAT", {"IN.DAT"}},
      {"a lower-case drive", "c:SUBDIR\\I?.*", {"IN.DAT"}},
      {"directories are never found", "SUBDIR", {}},
      {"a leading dot is invalid", ".DAT", {}},
      {"a second dot is invalid", "A.B.C", {}},
      {"a device name", "CON", {}},
      {"a device name with an extension", "con.dat", {}},
      {"a trailing separator", "SUBDIR\\", {}},
      {"a missing directory", "NONE\\*.*", {}},
      {"an unmapped drive", "Q:*.*", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(walk(c.pattern), c.expected);
  }
}

// Apart from RO.TXT, the entries each have a reason to stay out of the listing: a dotfile, two
// device names, names too long for 8.3, a second dot, refused characters, a trailing dot, a fifo
// and a directory.
TEST_P(DosView, ShowsOnlyWhatTheDosViewHolds) {
  w().file("c/RO.TXT", "", false);
  w().file("c/.hidden");
  w().file("c/con.txt");
  w().file("c/NUL");
  w().file("c/toolongname.txt");
  w().file("c/A.TEXT");
  w().file("c/a.b.c");
  w().file("c/A+B.TXT");
  w().file("c/my file");
  w().file("c/TRAIL.");
  w().other("c/FIFO.TXT");
  w().dir("c/DIR.TXT");
  EXPECT_EQ(walk("*.*"), (Names{"RO.TXT"}));
  EXPECT_EQ(dos().exists("FIFO.TXT"), -1);
  EXPECT_EQ(dos().rename("RO.TXT", "FIFO.TXT"), -1);  // never touched, never replaced
  EXPECT_TRUE(w().has("c/RO.TXT"));
  EXPECT_EQ(dos().rename("RO.TXT", "toolongname.txt"), 0);  // that is TOOLONGN.TXT
  EXPECT_TRUE(w().has("c/toolongname.txt"));
  EXPECT_TRUE(w().has("c/TOOLONGN.TXT"));
  EXPECT_EQ(walk("*.*"), (Names{"TOOLONGN.TXT"}));
}

// Capitals have lower byte values than small letters: T is 54h and t is 74h, so A.TXT sorts before
// A.txt, and that before a.txt.
TEST_P(DosView, TwoHostNamesFoldingToOneShowTheBytewiseSmallest) {
  w().file("c/a.txt", "lower");
  w().file("c/A.TXT", "upper");
  w().file("c/A.txt", "mixed");
  EXPECT_EQ(walk("*.*"), (Names{"A.TXT"}));
  DosLocation where;
  ASSERT_EQ(dos().locate("a.txt", where), 0);
  // The last six characters show which host spelling was chosen, whatever directory the host path
  // begins with.
  EXPECT_EQ(where.hostPath.substr(where.hostPath.size() - 6), "/A.TXT");
  EXPECT_EQ(dos().rename("A.TXT", "B.TXT"), 0);
  EXPECT_EQ(w().content("c/B.TXT"), "upper");
  EXPECT_EQ(w().content("c/a.txt"), "lower");
  EXPECT_EQ(w().content("c/A.txt"), "mixed");
  // With A.TXT gone, A.txt is the smaller of the two left and is now seen as A.TXT. The renamed
  // entry keeps its place, so B.TXT still comes first.
  EXPECT_EQ(walk("*.*"), (Names{"B.TXT", "A.TXT"}));
}

// C's root is c and the current directory c/SUB, so one dot dot reaches the root. A second one
// must not climb to the tree's top, where c\TOP.TXT would then be found. DEEPWATER is cut to
// DEEPWATE, which is not DEEP, while LOW.TXTS is cut to LOW.TXT.
TEST_P(DosView, ResolvesPathsOnDrives) {
  w().dir("c/SUB");
  w().dir("c/SUB/DEEP");
  w().file("c/TOP.TXT");
  w().file("c/SUB/MID.TXT");
  w().file("c/SUB/DEEP/LOW.TXT");
  w().dir("d");
  w().file("d/ON.D");
  w().map_drive('D', "d");
  w().enter("c/SUB");
  struct Case {
    const char* description;
    const char* path;
    int expected;
  } cases[] = {
      {"relative to the current directory", "MID.TXT", 0},
      {"a relative subdirectory", "DEEP\\LOW.TXT", 0},
      {"rooted", "\\TOP.TXT", 0},
      {"rooted with a slash", "/SUB/DEEP/LOW.TXT", 0},
      {"the drive and a relative path", "C:MID.TXT", 0},
      {"a lower-case drive", "c:\\sub\\mid.txt", 0},
      {"dot dot", "..\\TOP.TXT", 0},
      {"dot", ".\\DEEP\\.\\LOW.TXT", 0},
      {"dot dot from a subdirectory", "DEEP\\..\\MID.TXT", 0},
      {"never above the root", "..\\..\\c\\TOP.TXT", -1},
      {"never above the root from the root", "\\..\\c\\TOP.TXT", -1},
      {"another drive starts at its root", "D:ON.D", 0},
      {"another drive rooted", "d:\\on.d", 0},
      {"another drive above its root", "D:..\\d\\ON.D", -1},
      {"an unmapped drive", "E:\\X", -1},
      {"an unmapped drive's root", "E:\\", -1},
      {"a file is no directory", "MID.TXT\\X", -1},
      {"the root exists", "C:\\", 0},
      {"a current directory exists", "C:", 0},
      {"a directory exists", "DEEP", 0},
      {"a directory with a trailing backslash does not", "DEEP\\", -1},
      {"a directory named with dot", "DEEP\\.", 0},
      {"a long component is cut", "DEEPWATER\\LOW.TXT", -1},
      {"a cut name matches", "\\SUB\\DEEP\\LOW.TXTS", 0},
      {"a device in a directory part", "NUL\\LOW.TXT", -1},
      {"empty", "", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(dos().exists(c.path), c.expected);
  }
  EXPECT_EQ(dos().current_drive(), 3);
}

// The dotfile and aux.txt are really on the host, so their -1 comes from the name rules and not
// from a missing file. The same holds for the wildcards, which would fit FILE.TXT.
TEST_P(DosView, ExistsFollowsTheDosRules) {
  w().file("c/FILE.TXT");
  w().file("c/RO.TXT", "", false);
  w().dir("c/SUB");
  w().file("c/.profile");
  w().file("c/aux.txt");
  struct Case {
    const char* description;
    const char* path;
    int expected;
  } cases[] = {
      {"a file", "FILE.TXT", 0},
      {"in another case", "file.txt", 0},
      {"a read-only file", "RO.TXT", 0},
      {"a directory", "SUB", 0},
      {"a wildcard", "FILE.*", -1},
      {"a question mark", "FILE.TX?", -1},
      {"a device name", "AUX", -1},
      {"a device name with an extension, hiding a host file", "AUX.TXT", -1},
      {"a dotfile", ".profile", -1},
      {"a missing name", "NONE", -1},
      {"an invalid character", "FI+LE.TXT", -1},
      {"two dots", "FILE.TXT.BAK", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(dos().exists(c.path), c.expected);
  }
}

// A refused rename of a.txt must leave c/a.txt in its host spelling; after a success the target
// appears in upper case. Drive letters are compared without case, and two different letters refuse
// the rename.
TEST_P(DosView, RenameFollowsTheDosRules) {
  struct Case {
    const char* description;
    const char* from;
    const char* to;
    int expected;
    const char* mustExist;  // relative to the tree's top, afterwards
  } cases[] = {
      {"within a directory, stored in upper case", "a.txt", "new.txt", 0, "c/NEW.TXT"},
      {"into another directory", "A.TXT", "SUB\\B.TXT", 0, "c/SUB/B.TXT"},
      {"an existing name", "A.TXT", "B.TXT", -1, "c/a.txt"},
      {"an existing name in another case", "A.TXT", "b.txt", -1, "c/a.txt"},
      {"onto itself", "A.TXT", "a.txt", -1, "c/a.txt"},
      {"onto a directory", "A.TXT", "SUB", -1, "c/a.txt"},
      {"into a missing directory", "A.TXT", "NONE\\B.TXT", -1, "c/a.txt"},
      {"across drives", "A.TXT", "E:\\A.TXT", -1, "c/a.txt"},
      {"the same drive in either case", "c:A.TXT", "C:\\Z.TXT", 0, "c/Z.TXT"},
      {"the same drive in the other case", "C:A.TXT", "c:\\SUB\\Z.TXT", 0, "c/SUB/Z.TXT"},
      {"a wildcard in the new name", "A.TXT", "Z*.TXT", -1, "c/a.txt"},
      {"a wildcard in the old name", "A.*", "Z.TXT", -1, "c/a.txt"},
      {"a device name", "A.TXT", "PRN.TXT", -1, "c/a.txt"},
      {"an invalid new name", "A.TXT", "A;B", -1, "c/a.txt"},
      {"a read-only file", "RO.TXT", "RW.TXT", 0, "c/RW.TXT"},
      {"a missing source", "NONE.TXT", "Z.TXT", -1, "c/a.txt"},
      {"a name cut to 8.3", "A.TXT", "LONGERNAME.TEXT", 0, "c/LONGERNA.TEX"},
      {"a directory in place", "SUB", "SUB2", 0, "c/SUB2/INNER"},
      {"a directory moved", "SUB", "OTHER\\SUB", -1, "c/SUB/INNER"},
      {"a trailing backslash", "A.TXT", "SUB\\", -1, "c/a.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    // A successful row changes the tree, so each row starts from a new one.
    fresh_world();
    w().file("c/a.txt", "a");
    w().file("c/B.TXT", "b");
    w().file("c/RO.TXT", "", false);
    w().dir("c/SUB");
    // INNER shows where the directory ended up: under SUB2 after the rename in place, still under
    // SUB after the refused move.
    w().file("c/SUB/INNER");
    w().dir("c/OTHER");
    w().dir("e");
    w().map_drive('E', "e");
    EXPECT_EQ(dos().rename(c.from, c.to), c.expected);
    EXPECT_TRUE(w().has(c.mustExist));
    // B.TXT is the rename target in two rows; its content proves that it was not replaced.
    EXPECT_EQ(w().content("c/B.TXT"), "b");
  }
}

TEST_P(DosView, RemoveRefusesReadOnlyFilesAndDirectories) {
  w().file("c/A.TXT");
  w().file("c/RO.TXT", "", false);
  w().dir("c/SUB");
  EXPECT_EQ(dos().remove("RO.TXT"), -1);
  EXPECT_EQ(dos().remove("SUB"), -1);
  EXPECT_EQ(dos().remove("*.TXT"), -1);
  EXPECT_EQ(dos().remove("NUL"), -1);
  EXPECT_EQ(dos().remove("NONE"), -1);
  EXPECT_EQ(dos().remove("a.txt"), 0);
  EXPECT_FALSE(w().has("c/A.TXT"));
  EXPECT_TRUE(w().has("c/RO.TXT"));
  EXPECT_TRUE(w().has("c/SUB"));
  EXPECT_EQ(dos().exists("A.TXT"), -1);
  w().set_writable("c/RO.TXT", true);  // a chmod does not move the directory's stamp
  // The refusal above must not be remembered: the file's present permission decides.
  EXPECT_EQ(dos().remove("RO.TXT"), 0);
}

TEST_P(DosView, ARenamedInPlaceFileIsNeverReturnedAgainAndTheWalkEnds) {
  for (int i = 0; i < 20; ++i) w().file("c/F" + std::to_string(10 + i) + ".DAT");
  Names seen;
  SearchRecord record;
  for (int r = dos().find_first("*.*", record); r == 0; r = dos().find_next(record)) {
    seen.push_back(record.name);
    // Stops the loop if a renamed file comes back as a twenty-first name, since the walk might
    // then not end.
    ASSERT_LE(seen.size(), 20u);
    // The new name matches the pattern too, as -s names do.
    ASSERT_EQ(dos().rename(record.name, record.name.substr(0, record.name.find('.')) + ".000"), 0);
  }
  EXPECT_EQ(seen.size(), 20u);
  EXPECT_EQ(seen.front(), "F10.DAT");
  EXPECT_EQ(seen.back(), "F29.DAT");
  EXPECT_EQ(walk("*.000").size(), 20u);
}

TEST_P(DosView, ANewFileAfterTheSearchPositionIsReturned) {
  w().file("c/A.DAT");
  w().file("c/B.DAT");
  SearchRecord record;
  ASSERT_EQ(dos().find_first("*.DAT", record), 0);
  EXPECT_EQ(record.name, "A.DAT");
  w().file("c/0.DAT");  // from outside, at once: lands in a new slot at the end
  // In sorted order 0.DAT would stand before A.DAT, behind the search, and be missed; B.DAT is
  // still due first.
  ASSERT_EQ(dos().find_next(record), 0);
  EXPECT_EQ(record.name, "B.DAT");
  ASSERT_EQ(dos().find_next(record), 0);
  EXPECT_EQ(record.name, "0.DAT");
  EXPECT_EQ(dos().find_next(record), -1);
}

// The search stands on the second of three slots. Removing A.DAT frees the first, and the copy
// fills it behind the search, so only C.DAT is left to return.
TEST_P(DosView, AFreedEarlierSlotIsReusedAndNotReturned) {
  for (auto name : {"A.DAT", "B.DAT", "C.DAT"}) w().file(std::string("c/") + name);
  SearchRecord record;
  ASSERT_EQ(dos().find_first("*.DAT", record), 0);
  ASSERT_EQ(dos().find_next(record), 0);
  EXPECT_EQ(record.name, "B.DAT");
  ASSERT_EQ(dos().remove("A.DAT"), 0);
  ASSERT_EQ(dos().copy_file("B.DAT", "NEW.DAT"), 0);  // takes A's free slot
  ASSERT_EQ(dos().find_next(record), 0);
  EXPECT_EQ(record.name, "C.DAT");
  EXPECT_EQ(dos().find_next(record), -1);
  EXPECT_EQ(walk("*.DAT"), (Names{"NEW.DAT", "B.DAT", "C.DAT"}));
}

TEST_P(DosView, AnOutsideChangeAfterTheLayersOwnIsSeenAfterATick) {
  for (auto name : {"A.DAT", "B.DAT", "C.DAT"}) w().file(std::string("c/") + name);
  w().settle();
  SearchRecord record;
  ASSERT_EQ(dos().find_first("*.DAT", record), 0);
  ASSERT_EQ(dos().remove("A.DAT"), 0);
  // Made on the host directly, right after the services' own removal; the wait that follows puts
  // the next look at the directory more than a tick later.
  w().file("c/NEW.DAT");
  w().settle();
  ASSERT_EQ(dos().find_next(record), 0);
  EXPECT_EQ(record.name, "B.DAT");
  EXPECT_EQ(walk("*.DAT"), (Names{"NEW.DAT", "B.DAT", "C.DAT"}));
}

// B.DAT is removed while the search stands on A.DAT, so its slot is empty when the search gets
// there and C.DAT is next.
TEST_P(DosView, AVanishedFileIsSkippedAndADeletedOneFreesItsSlot) {
  for (auto name : {"A.DAT", "B.DAT", "C.DAT", "D.DAT"}) w().file(std::string("c/") + name);
  SearchRecord record;
  ASSERT_EQ(dos().find_first("*.DAT", record), 0);
  ASSERT_EQ(dos().remove("B.DAT"), 0);
  ASSERT_EQ(dos().find_next(record), 0);
  EXPECT_EQ(record.name, "C.DAT");
  ASSERT_EQ(dos().find_next(record), 0);
  EXPECT_EQ(record.name, "D.DAT");
  EXPECT_EQ(dos().find_next(record), -1);
}

TEST_P(DosView, StartFailsForAWorkingDirectoryUnderNoDrive) {
  w().dir("elsewhere");
  w().map_drive('C', "c");
  // Drive C covers c alone and elsewhere lies beside it, so no drive holds the working directory.
  // The problem text has to name that directory and a drive variable.
  w().enter("elsewhere");
  std::string problem;
  EXPECT_EQ(dos().start(problem), -1);
  EXPECT_NE(problem.find("elsewhere"), std::string::npos);
  EXPECT_NE(problem.find("VORNIKAT_DRIVE_C"), std::string::npos);
}

// C's root c and D's root c/data both hold the working directory; the deeper one wins, so D, drive
// 4, is current and a bare A.TXT is looked up in its SUB.
TEST_P(DosView, TheDeepestDriveRootHoldingTheWorkingDirectoryIsCurrent) {
  w().dir("c/data");
  w().dir("c/data/sub");
  w().file("c/data/sub/A.TXT");
  w().map_drive('D', "c/data");
  w().enter("c/data/sub");
  std::string problem;
  ASSERT_EQ(dos().start(problem), 0);
  EXPECT_EQ(dos().current_drive(), 4);
  EXPECT_EQ(dos().exists("A.TXT"), 0);
  EXPECT_EQ(dos().exists("D:\\SUB\\A.TXT"), 0);
  EXPECT_EQ(dos().exists("C:\\DATA\\SUB\\A.TXT"), 0);
  EXPECT_EQ(dos().exists("C:A.TXT"), -1);  // C's current directory is its root
  EXPECT_EQ(dos().rename("A.TXT", "C:\\DATA\\B.TXT"), -1);  // another letter
}

// Runs on the POSIX world alone because it needs symbolic links, which World offers no way to
// make.
TEST(DosOnPosix, LinksToFilesAreFilesAndLinksToDirectoriesAreNeverEntered) {
  PosixWorld w;
  w.tree().dir("outside");
  w.tree().file("outside/SECRET.TXT", "secret");
  w.tree().file("c/REAL.TXT", "real");
  w.tree().link(w.tree().path("outside"), "c/OUT");
  w.tree().link(w.tree().path("c/REAL.TXT"), "c/ALIAS.TXT");
  // The target is never created, so the link dangles: it is not listed, yet it holds its name
  // against the rename at the end.
  w.tree().link(w.tree().path("c/NONE"), "c/DANGLE.TXT");
  StringOutput out;
  DosServices dos(w.host(), out);
  SearchRecord record;
  Names names;
  for (int r = dos.find_first("*.*", record); r == 0; r = dos.find_next(record))
    names.push_back(record.name);
  EXPECT_EQ(names, (Names{"ALIAS.TXT", "REAL.TXT"}));
  EXPECT_EQ(dos.exists("OUT"), -1);
  EXPECT_EQ(dos.exists("OUT\\SECRET.TXT"), -1);
  EXPECT_EQ(dos.find_first("OUT\\*.*", record), -1);
  EXPECT_EQ(dos.rename("ALIAS.TXT", "OTHER.TXT"), 0);  // the link moves, not its target
  EXPECT_TRUE(w.has("c/REAL.TXT"));
  EXPECT_EQ(w.content("c/OTHER.TXT"), "real");
  EXPECT_EQ(dos.remove("OTHER.TXT"), 0);
  EXPECT_EQ(w.content("c/REAL.TXT"), "real");
  EXPECT_EQ(dos.rename("REAL.TXT", "DANGLE.TXT"), -1);  // an unseen entry is never replaced
  EXPECT_EQ(w.content("c/REAL.TXT"), "real");
}

TEST(DosOnPosix, TheInterpretersChangesAreSeenAtOnce) {
  PosixWorld w;
  w.tree().file("c/A.TXT", "a");
  // The script plays the command interpreter: when its first argument is /c it creates the file
  // named by the second, so the change comes from another process.
  w.tree().file("shell", "#!/bin/sh\n[ \"$1\" = /c ] && touch \"$2\"\n", 0755);
  const char* old = std::getenv("COMSPEC");
  // The text is copied because setenv may invalidate the pointer getenv returned.
  std::string saved = old ? old : "";
  setenv("COMSPEC", w.tree().path("shell").c_str(), 1);
  StringOutput out;
  DosServices dos(w.host(), out);
  SearchRecord record;
  ASSERT_EQ(dos.find_first("*.TXT", record), 0);
  // Makes the services look at the directory just before it changes, the case in which a timestamp
  // alone may show no difference.
  EXPECT_EQ(dos.exists("B.TXT"), -1);
  EXPECT_EQ(dos.run_interpreter("B.TXT"), 0);  // the same tick as the last look
  EXPECT_EQ(dos.exists("B.TXT"), 0);
  ASSERT_EQ(dos.find_next(record), 0);
  EXPECT_EQ(record.name, "B.TXT");
  EXPECT_EQ(dos.run_interpreter(std::string(122, 'X')), -1);
  EXPECT_EQ(dos.exists(std::string(8, 'X')), -1);
  if (old) {
    setenv("COMSPEC", saved.c_str(), 1);
  } else {
    unsetenv("COMSPEC");
  }
}

// Each test runs as fake and as posix, and the parameter itself becomes the suffix of the test's
// name.
INSTANTIATE_TEST_SUITE_P(Hosts, DosView, ::testing::Values("fake", "posix"),
                         [](const auto& param) { return param.param; });

}  // namespace
}  // namespace platform
