#include "platform/posix/posix_directory_watch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "platform/console/output.h"
#include "platform/fake/temp_tree_test_support.h"
#include "platform/host_dos/host_dos.h"
#include "platform/posix/posix_host.h"

namespace platform {
namespace {

using temp_tree::TempTree;

// A directory opened as the host opens one.
struct Opened {
  explicit Opened(const std::string& path) : fd(::open(path.c_str(), O_PATH | O_DIRECTORY)) {}
  ~Opened() { close(); }
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int fd;
};

TEST(PosixDirectoryWatch, WatchesTheOpenedDirectoryNotWhatItsPathNamesNow) {
  TempTree t;
  t.dir("A");
  Opened opened(t.path("A"));
  ASSERT_EQ(::rename(t.path("A").c_str(), t.path("MOVED").c_str()), 0);
  t.dir("A");
  PosixDirectoryWatch watch;
  int w = watch.watch(opened.fd);
  ASSERT_GE(w, 0);
  t.file("A/IMPOSTOR.TXT");
  t.file("MOVED/REAL.TXT");
  std::vector<WatchedChange> changes;
  ASSERT_TRUE(watch.take_changes(changes));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].watch, w);
  EXPECT_EQ(changes[0].name, "REAL.TXT");
}

TEST(PosixDirectoryWatch, ReportsEachChangedNameOfItsDirectoryOnly) {
  TempTree t;
  t.dir("A");
  t.dir("B");
  t.file("A/OLD.TXT");
  PosixDirectoryWatch watch;
  Opened openA(t.path("A")), openB(t.path("B"));
  int a = watch.watch(openA.fd);
  int b = watch.watch(openB.fd);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_EQ(watch.watch(openA.fd), a);
  t.file("A/NEW.TXT", "x");
  ASSERT_EQ(::rename(t.path("A/OLD.TXT").c_str(), t.path("A/MOVED.TXT").c_str()), 0);
  ASSERT_EQ(::unlink(t.path("A/NEW.TXT").c_str()), 0);
  std::vector<WatchedChange> changes;
  ASSERT_TRUE(watch.take_changes(changes));
  std::vector<std::string> names;
  for (const auto& change : changes) {
    EXPECT_EQ(change.watch, a);
    names.push_back(change.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"NEW.TXT", "OLD.TXT", "MOVED.TXT", "NEW.TXT"}));
  ASSERT_TRUE(watch.take_changes(changes));
  EXPECT_TRUE(changes.empty());
  // A watched directory that goes away leaves the watch unable to vouch (once
  // no descriptor holds it: the layer closes its own at the next service).
  openB.close();
  ASSERT_EQ(::rmdir(t.path("B").c_str()), 0);
  EXPECT_FALSE(watch.take_changes(changes));
}

// The real host, with the interpreter's run replaced by a change to the
// folder, and its listings counted.
class InterpreterStandIn : public PosixHost {
 public:
  InterpreterStandIn() : PosixHost("vornikat") {}
  int list_entries(HostDir dir, std::vector<HostEntry>& entries) override {
    ++listings;
    return PosixHost::list_entries(dir, entries);
  }
  bool is_runnable(const std::string&) override { return true; }
  int run_program(const std::string&, const std::vector<std::string>&) override {
    change();
    return 0;
  }
  int listings = 0;
  std::function<void()> change;
};

TEST(DirectoryWatch, AnInterpreterRunCostsNoListingOfTheFoldersItLeftAlone) {
  struct Case {
    const char* description;
    const char* madeByInterpreter;
    const char* askedFor;
    int expected;   // exists() of askedFor
    bool relisted;  // C:\ listed more than once over the whole run
  } cases[] = {
      {"a copy's new name is taken in", "COPY.TXT", "COPY.TXT", 0, false},
      {"a lower-case new name is taken in", "copy.txt", "COPY.TXT", 0, false},
      {"a folder left alone stands", nullptr, "HELD.TXT", 0, false},
      {"a second spelling of a held name needs a listing", "held.txt", "HELD.TXT", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    TempTree t;
    t.dir("c");
    t.file("c/HELD.TXT");
    t.map_drive('C', "c");
    t.enter("c");
    // Past the clock's tick, so that the first listing can be trusted.
    ::usleep(50000);
    InterpreterStandIn host;
    host.change = [&] {
      if (c.madeByInterpreter) t.file(std::string("c/") + c.madeByInterpreter);
    };
    StringOutput out;
    HostDos dos(host, out);
    std::string problem;
    ASSERT_EQ(dos.start(problem), 0);
    SearchRecord record;
    ASSERT_EQ(dos.find_first("*.TXT", record), 0);
    ASSERT_EQ(dos.run_interpreter("COPY A B"), 0);
    EXPECT_EQ(dos.exists(c.askedFor), c.expected);
    EXPECT_EQ(dos.exists("NOTHERE.TXT"), -1);
    EXPECT_EQ(host.listings > 1, c.relisted) << host.listings << " listings";
  }
}

// Past the clock's tick, so that a stamp older than this can be trusted.
void wait_a_tick() { ::usleep(50000); }

// A folder listed while the watch is on needs no listing a tick after a
// change, its own or anyone's: the watch names what changed. Only what the
// watch cannot vouch for is listed: a second spelling of a held name, or
// another folder that took the folder's place.
TEST(DirectoryWatch, AWatchedFolderTakesInChangesInsteadOfAListing) {
  struct Case {
    const char* description;
    std::function<void(TempTree&, HostDos&)> change;
    const char* askedFor;
    int expected;   // exists() of askedFor
    bool relisted;  // SUB listed again after the change
  } cases[] = {
      {"the layer's own rename",
       [](TempTree&, HostDos& dos) { dos.rename("SUB\\HELD.TXT", "SUB\\MOVED.TXT"); },
       "SUB\\MOVED.TXT", 0, false},
      {"someone else's new file", [](TempTree& t, HostDos&) { t.file("c/SUB/LATE.TXT"); },
       "SUB\\LATE.TXT", 0, false},
      {"someone else's lower-case new file",
       [](TempTree& t, HostDos&) { t.file("c/SUB/late.txt"); }, "SUB\\LATE.TXT", 0, false},
      {"someone else's delete",
       [](TempTree& t, HostDos&) { ::unlink(t.path("c/SUB/HELD.TXT").c_str()); }, "SUB\\HELD.TXT",
       -1, false},
      {"a second spelling of a held name", [](TempTree& t, HostDos&) { t.file("c/SUB/held.txt"); },
       "SUB\\HELD.TXT", 0, true},
      {"another folder in its place",
       [](TempTree& t, HostDos&) {
         ::rename(t.path("c/SUB").c_str(), t.path("c/OLD").c_str());
         t.dir("c/SUB");
         t.file("c/SUB/NEW.TXT");
       },
       "SUB\\HELD.TXT", -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    TempTree t;
    t.dir("c");
    t.dir("c/SUB");
    t.file("c/SUB/HELD.TXT");
    t.map_drive('C', "c");
    t.enter("c");
    wait_a_tick();
    InterpreterStandIn host;
    host.change = [] {};
    StringOutput out;
    HostDos dos(host, out);
    std::string problem;
    ASSERT_EQ(dos.start(problem), 0);
    ASSERT_EQ(dos.exists("SUB\\HELD.TXT"), 0);
    ASSERT_EQ(dos.run_interpreter("COPY A B"), 0);  // sets the watch
    t.file("c/SUB/FIRST.TXT");
    wait_a_tick();
    ASSERT_EQ(dos.exists("SUB\\FIRST.TXT"), 0);  // the listing under the watch
    int listings = host.listings;
    c.change(t, dos);
    wait_a_tick();
    EXPECT_EQ(dos.exists(c.askedFor), c.expected);
    EXPECT_EQ(dos.exists("SUB\\NOTHERE.TXT"), -1);
    EXPECT_EQ(host.listings > listings, c.relisted) << host.listings - listings << " listings";
  }
}

}  // namespace
}  // namespace platform
