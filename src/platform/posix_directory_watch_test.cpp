/*
 * Checks that changes in a folder reach the code above it by name. The first test drives the watch
 * directly on a temporary tree. The second runs HostDos over a real host whose interpreter run is
 * replaced, and counts listings to see whether the held names were brought up to date without
 * reading the folder again.
 */
#include "platform/posix_directory_watch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "platform/host_dos.h"
#include "platform/output.h"
#include "platform/posix_host.h"
#include "platform/temp_tree_test_support.h"

namespace platform {
namespace {

using temp_tree::TempTree;

TEST(PosixDirectoryWatch, ReportsEachChangedNameOfItsDirectoryOnly) {
  TempTree t;
  t.dir("A");
  t.dir("B");
  t.file("A/OLD.TXT");
  PosixDirectoryWatch watch;
  int a = watch.watch(t.path("A"));
  int b = watch.watch(t.path("B"));
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  // Watching a directory a second time must give the same number, so that its changes come once
  // and under `a`.
  EXPECT_EQ(watch.watch(t.path("A")), a);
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
  // In the order of the steps: the creation gives NEW.TXT, the rename its old and then its new
  // name, and the removal NEW.TXT again. Writing the "x" adds no entry of its own.
  EXPECT_EQ(names, (std::vector<std::string>{"NEW.TXT", "OLD.TXT", "MOVED.TXT", "NEW.TXT"}));
  // Nothing has changed since, so this call must also empty the vector, which still holds the four
  // names.
  ASSERT_TRUE(watch.take_changes(changes));
  EXPECT_TRUE(changes.empty());
  // A watched directory that goes away leaves the watch unable to vouch.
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
  // Any path passes as runnable, so no interpreter has to exist on the disk.
  bool is_runnable(const std::string&) override { return true; }
  int run_program(const std::string&, const std::vector<std::string>&) override {
    // `change` must be set before a run: calling an empty std::function throws.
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
    // Has the folder read before the interpreter runs, so a count above one at the end means it
    // was listed again.
    ASSERT_EQ(dos.find_first("*.TXT", record), 0);
    ASSERT_EQ(dos.run_interpreter("COPY A B"), 0);
    EXPECT_EQ(dos.exists(c.askedFor), c.expected);
    // A missing name must be answered from the held names too: in the first three cases it may
    // cost no further listing.
    EXPECT_EQ(dos.exists("NOTHERE.TXT"), -1);
    EXPECT_EQ(host.listings > 1, c.relisted) << host.listings << " listings";
  }
}

}  // namespace
}  // namespace platform
