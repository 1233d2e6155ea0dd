// The Windows host seam on a real (or Wine's) file system, in a fresh folder
// below the user's temporary folder.
#include "platform/windows/windows_host.h"

#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/console/output.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_errors.h"
#include "platform/host_dos/host_dos.h"

namespace platform {
namespace {

// A temporary folder in host form ('/' separators), removed with everything in it.
class WindowsTree {
 public:
  // The process id keeps test programs that run at the same time apart, and the static counter
  // keeps trees within one process apart, since several tests build a new tree for every case.
  WindowsTree() {
    char base[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof base, base);
    static int serial = 0;
    // GetTempPathA gives a path ending in a backslash; host_path_of turns the separators round and
    // drops the trailing one, so the "/" added here is the only one at the joint.
    root_ = host_path_of(std::string(base, length)) + "/vornikat-host-" +
            std::to_string(GetCurrentProcessId()) + "-" + std::to_string(serial++);
    CreateDirectoryA(windows_path(root_).c_str(), nullptr);
  }
  ~WindowsTree() { remove_all(root_); }
  WindowsTree(const WindowsTree&) = delete;
  WindowsTree& operator=(const WindowsTree&) = delete;

  const std::string& root() const { return root_; }
  std::string path(const std::string& name) const { return root_ + "/" + name; }
  // Binary mode keeps a '\n' from being written as "\r\n". The stream is a temporary, so the file
  // is flushed and closed when the statement ends, before a test hands its name to the host.
  void file(const std::string& name, const std::string& content) const {
    std::ofstream(windows_path(path(name)), std::ios::binary) << content;
  }
  void dir(const std::string& name) const {
    CreateDirectoryA(windows_path(path(name)).c_str(), nullptr);
  }
  void read_only(const std::string& name) const {
    SetFileAttributesA(windows_path(path(name)).c_str(), FILE_ATTRIBUTE_READONLY);
  }
  // A file that cannot be opened reads as an empty string, so comparing the result with non-empty
  // text also shows that the file is there.
  std::string read(const std::string& name) const {
    std::ifstream in(windows_path(path(name)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool exists(const std::string& name) const {
    return GetFileAttributesA(windows_path(path(name)).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

 private:
  // Works depth first, because RemoveDirectoryA takes only an empty folder: the entries go first,
  // subfolders through recursion, and the folder itself last.
  static void remove_all(const std::string& dir) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((windows_path(dir) + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      // FindFirstFileA has already filled `found` with an entry, so the body has to run once
      // before FindNextFileA is asked for another.
      do {
        std::string name = found.cFileName;
        // Following ".." would climb out of the tree and delete what lies beside it, and "." would
        // recurse without end.
        if (name == "." || name == "..") continue;
        std::string child = dir + "/" + name;
        // DeleteFileA refuses a read-only file, such as one a test marked with read_only(), so the
        // attribute is cleared first.
        SetFileAttributesA(windows_path(child).c_str(), FILE_ATTRIBUTE_NORMAL);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          remove_all(child);
        else
          DeleteFileA(windows_path(child).c_str());
      } while (FindNextFileA(search, &found));
      // An open search still holds the folder, so it is closed before the folder is removed.
      FindClose(search);
    }
    RemoveDirectoryA(windows_path(dir).c_str());
  }

  std::string root_;
};

// The two directions are tested apart because they are not exact inverses: host_path_of also
// raises the drive letter to upper case and drops a trailing separator, which windows_path cannot
// bring back.
TEST(WindowsHostPaths, ConvertBetweenHostAndSystemForms) {
  struct Case {
    const char* description;
    const char* host;
    const char* windows;
  };
  // To Windows "C:" alone means the current directory of drive C, hence the separator expected in
  // the first row.
  const Case toWindows[] = {
      {"a bare drive is its root, not its current directory", "C:", "C:\\"},
      {"a drive's root", "C:/", "C:\\"},
      {"separators", "D:/OUT/A.DAT", "D:\\OUT\\A.DAT"},
      {"a relative path", "SUB/A.DAT", "SUB\\A.DAT"},
  };
  for (const Case& c : toWindows) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(windows_path(c.host), c.windows);
  }
  // The fields keep their order from the first table, so here the last column is the input and the
  // middle one the expected result.
  const Case toHost[] = {
      {"separators and an upper-case drive letter", "D:/OUT/A.DAT", "d:\\OUT\\A.DAT"},
      {"a drive's root keeps its separator", "C:/", "c:\\"},
      {"a trailing separator goes", "C:/WORK", "C:\\WORK\\"},
      {"a network path", "//SERVER/SHARE", "\\\\SERVER\\SHARE\\"},
  };
  for (const Case& c : toHost) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(host_path_of(c.windows), c.host);
  }
}

// PATH entries and COMSPEC count only when absolute: anything else would be
// looked up from the working directory.
TEST(WindowsHostPaths, TellsAbsolutePathsFromOnesThatDependOnTheWorkingDirectory) {
  struct Case {
    const char* path;
    bool absolute;
  };
  // "C:tools" starts from the current directory of drive C and "\tools" from the root of the
  // current drive, so both depend on the process's state although they look anchored.
  const Case cases[] = {
      {"C:\\Windows\\system32", true},
      {"c:/tools", true},
      {"\\\\server\\share", true},
      {"//server/share", true},
      {"C:tools", false},
      {"\\tools", false},
      {"tools", false},
      {".", false},
      {"", false},
  };
  WindowsHost host;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(host.is_absolute_path(c.path), c.absolute);
  }
}

// Looks at the same three entries through list_entries and through stat, which must agree on what
// kind each one is.
TEST(WindowsHost, ListsAndStatsFilesAndDirectories) {
  WindowsTree t;
  t.file("PLAIN.DAT", "x");
  t.file("RO.DAT", "x");
  t.read_only("RO.DAT");
  t.dir("SUB");
  WindowsHost host;
  struct Case {
    const char* description;
    const char* name;
    EntryKind kind;
    bool writable;
  } cases[] = {
      {"a regular file", "PLAIN.DAT", EntryKind::File, true},
      {"a read-only file", "RO.DAT", EntryKind::File, false},
      {"a directory", "SUB", EntryKind::Directory, true},
  };
  std::vector<HostEntry> entries;
  ASSERT_EQ(host.list_entries(t.root(), entries), 0);
  // The exact count also shows that "." and ".." are not reported as entries.
  EXPECT_EQ(entries.size(), std::size(cases));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    HostStat st;
    ASSERT_EQ(host.stat(t.path(c.name), st), 0);
    EXPECT_EQ(st.kind, c.kind);
    // The `writable` value in the directory's row is not checked; only files are compared.
    if (c.kind == EntryKind::File) {
      EXPECT_EQ(st.writable, c.writable);
    }
    // Entries are looked up by name, so the test does not depend on the order of the listing.
    bool listed = false;
    for (const auto& e : entries) {
      if (e.name == c.name) {
        listed = true;
        EXPECT_EQ(e.kind, c.kind);
      }
    }
    EXPECT_TRUE(listed);
  }
  HostStat missing;
  EXPECT_EQ(host.stat(t.path("NOSUCH"), missing), -1);
  std::vector<HostEntry> none;
  EXPECT_EQ(host.list_entries(t.path("NOSUCH"), none), -1);
}

// An entry's identity must follow it through a rename, while the folder's change stamp must move
// because of that rename.
TEST(WindowsHost, TellsEntriesApartAndSeesADirectoryChange) {
  WindowsTree t;
  t.file("A.DAT", "a");
  t.file("B.DAT", "b");
  WindowsHost host;
  HostStat a, b, dirBefore, dirAfter;
  ASSERT_EQ(host.stat(t.path("A.DAT"), a), 0);
  ASSERT_EQ(host.stat(t.path("B.DAT"), b), 0);
  EXPECT_NE(a.identity, b.identity);
  ASSERT_EQ(host.stat(t.root(), dirBefore), 0);
  // Sleep counts in milliseconds, and dividing by 1000000 turns the tick, in nanoseconds, into
  // them. The division rounds down, so one is added to wait longer than a tick: 15600000 gives 15
  // + 1 = 16. Without the wait both stamps of the folder could fall in the same tick and compare
  // equal.
  Sleep(static_cast<DWORD>(host.change_tick() / 1000000 + 1));
  ASSERT_EQ(host.rename_no_replace(t.path("A.DAT"), t.path("C.DAT")), 0);
  ASSERT_EQ(host.stat(t.root(), dirAfter), 0);
  EXPECT_NE(dirAfter.changeStamp, dirBefore.changeStamp);
  HostStat moved;
  ASSERT_EQ(host.stat(t.path("C.DAT"), moved), 0);
  EXPECT_EQ(moved.identity, a.identity);
  // The host's clock may trail the stamp of a change just made, but by no more than one tick.
  EXPECT_GE(host.now_stamp(), dirAfter.changeStamp - host.change_tick());
}

TEST(WindowsHost, RenamesWithoutEverReplacing) {
  struct Case {
    const char* description;
    const char* to;
    int expected;
  };
  // A taken name gives the same error whether a file or a folder holds it; a missing target folder
  // is told apart as pathNotFound.
  const Case cases[] = {
      {"a free name", "NEW.DAT", 0},
      {"an existing file", "OLD.DAT", dos_error::fileExists},
      {"an existing directory", "SUB", dos_error::fileExists},
      {"into a missing directory", "NOSUCH/NEW.DAT", dos_error::pathNotFound},
      {"into a subdirectory", "SUB/NEW.DAT", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // Each case gets its own tree, since a rename that succeeds uses up THIS.DAT.
    WindowsTree t;
    t.file("THIS.DAT", "payload");
    t.file("OLD.DAT", "older");
    t.dir("SUB");
    WindowsHost host;
    EXPECT_EQ(host.rename_no_replace(t.path("THIS.DAT"), t.path(c.to)), c.expected);
    EXPECT_EQ(t.read("OLD.DAT"), "older");
    // The source must be gone exactly when the rename succeeded; after a refusal it is still under
    // its old name.
    EXPECT_EQ(t.exists("THIS.DAT"), c.expected != 0);
    if (c.expected == 0) {
      EXPECT_EQ(t.read(c.to), "payload");
    }
  }
}

TEST(WindowsHost, CopiesToANewNameOnlyAndLeavesNothingElse) {
  struct Case {
    const char* description;
    const char* from;
    const char* to;
    int expected;
    std::vector<std::string> namesAfter;
  };
  // The expected codes here are errno values, unlike the dos_error ones that rename_no_replace
  // gives. The names are in sorted order because the listing is sorted before it is compared.
  const Case cases[] = {
      {"a free name", "THIS.DAT", "NEW.DAT", 0, {"NEW.DAT", "OLD.DAT", "SUB", "THIS.DAT"}},
      {"an existing file", "THIS.DAT", "OLD.DAT", EEXIST, {"OLD.DAT", "SUB", "THIS.DAT"}},
      {"a missing source", "NOSUCH.DAT", "NEW.DAT", ENOENT, {"OLD.DAT", "SUB", "THIS.DAT"}},
      {"a directory as source", "SUB", "NEW.DAT", EISDIR, {"OLD.DAT", "SUB", "THIS.DAT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    WindowsTree t;
    t.file("THIS.DAT", "payload");
    t.file("OLD.DAT", "older");
    t.dir("SUB");
    WindowsHost host;
    EXPECT_EQ(host.copy_file_no_replace(t.path(c.from), t.path(c.to)), c.expected);
    EXPECT_EQ(t.read("OLD.DAT"), "older");
    std::vector<HostEntry> entries;
    ASSERT_EQ(host.list_entries(t.root(), entries), 0);
    std::vector<std::string> names;
    for (const HostEntry& entry : entries) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    // Comparing the whole listing, not just the target, would reveal a partial or temporary file
    // left behind by a copy, failed or not.
    EXPECT_EQ(names, c.namesAfter);
    if (c.expected == 0) {
      EXPECT_EQ(t.read(c.to), "payload");
      HostStat source, copy;
      ASSERT_EQ(host.stat(t.path(c.from), source), 0);
      ASSERT_EQ(host.stat(t.path(c.to), copy), 0);
      // The copy carries the source's stamp, not the time at which it was made.
      EXPECT_EQ(copy.changeStamp, source.changeStamp);
    }
  }
}

TEST(WindowsHost, RemovesAndFlushes) {
  WindowsTree t;
  t.file("THIS.DAT", "payload");
  t.file("RO.DAT", "x");
  t.read_only("RO.DAT");
  WindowsHost host;
  EXPECT_EQ(host.sync(t.path("THIS.DAT")), 0);
  // A folder can be flushed as well as a file.
  EXPECT_EQ(host.sync(t.root()), 0);
  EXPECT_EQ(host.sync(t.path("NOSUCH")), dos_error::fileNotFound);
  EXPECT_EQ(host.remove_file(t.path("THIS.DAT")), 0);
  EXPECT_FALSE(t.exists("THIS.DAT"));
  EXPECT_EQ(host.remove_file(t.path("THIS.DAT")), dos_error::fileNotFound);
  // The read-only attribute is respected, not cleared to force the removal, so the file must still
  // exist afterwards.
  EXPECT_EQ(host.remove_file(t.path("RO.DAT")), dos_error::accessDenied);
  EXPECT_TRUE(t.exists("RO.DAT"));
}

// Two runs append to one journal at once, each through its own handle: every
// record stays whole, in one piece, whatever the other writes meanwhile. The
// records are longer than one write, so that a record could be split.
TEST(WindowsHost, AppendsWholeRecordsFromTwoWritersOfOneFile) {
  WindowsTree t;
  WindowsHost host;
  HostDir dir = host.open_root(t.root());
  ASSERT_NE(dir, noHostDir);
  std::unique_ptr<AppendFile> first = host.open_append(dir, "J.TXT");
  std::unique_ptr<AppendFile> second = host.open_append(dir, "J.TXT");
  ASSERT_TRUE(first && second);
  constexpr int records = 24;
  // 150 * 1024 is 153600 bytes a record, so two writers with 24 records each leave 7372800 bytes.
  constexpr std::size_t recordBytes = 150 * 1024;
  // A record is one repeated letter with a newline as its last byte, so any foreign byte inside it
  // shows. Each thread counts into its own variable, which is read only after the join, so the
  // counters need no lock.
  auto write = [&](AppendFile& file, char mark, int& failures) {
    std::string record(recordBytes, mark);
    record.back() = '\n';
    for (int i = 0; i < records; ++i) failures += file.append(record) != 0;
  };
  int firstFailures = 0, secondFailures = 0;
  std::thread one([&] { write(*first, 'a', firstFailures); });
  std::thread two([&] { write(*second, 'b', secondFailures); });
  one.join();
  two.join();
  EXPECT_EQ(firstFailures, 0);
  EXPECT_EQ(secondFailures, 0);
  first.reset();
  second.reset();
  host.close_directory(dir);
  const std::string journal = t.read("J.TXT");
  // A smaller size would mean that one writer overwrote the other. The check is an ASSERT because
  // the loop below takes full-length views, which stay inside the text only if the size is a
  // multiple of recordBytes.
  ASSERT_EQ(journal.size(), 2 * records * recordBytes);
  int whole[2] = {0, 0};
  for (std::size_t at = 0; at < journal.size(); at += recordBytes) {
    std::string_view record(journal.data() + at, recordBytes);
    char mark = record.front();
    // The first byte that differs from the mark must be the closing newline at index 153599; a
    // piece of the other writer's record would end the run earlier.
    bool one_mark = (mark == 'a' || mark == 'b') && record.back() == '\n' &&
                    record.find_first_not_of(mark) == recordBytes - 1;
    EXPECT_TRUE(one_mark) << "record at byte " << at;
    // The mark is known to be 'a' or 'b' here, so the index is 0 or 1.
    if (one_mark) ++whole[mark - 'a'];
  }
  EXPECT_EQ(whole[0], records);
  EXPECT_EQ(whole[1], records);
}

// Two writers that both found a journal empty each offer its first line:
// one alone puts it there, and the other is told the file holds something.
TEST(WindowsHost, OfTwoWritersOfAnEmptyFileOneAloneWritesTheFirstLine) {
  WindowsTree t;
  WindowsHost host;
  HostDir dir = host.open_root(t.root());
  ASSERT_NE(dir, noHostDir);
  std::unique_ptr<AppendFile> first = host.open_append(dir, "J.TXT");
  std::unique_ptr<AppendFile> second = host.open_append(dir, "J.TXT");
  ASSERT_TRUE(first && second);
  // Both files were opened while the journal was empty, so the second writer's 1 has to come from
  // a look at the file when it writes, not from what held at opening. 0 means the line was
  // written.
  EXPECT_EQ(first->append_if_empty("head\n"), 0);
  EXPECT_EQ(second->append_if_empty("head\n"), 1);
  EXPECT_EQ(second->append("record\n"), 0);
  // The writer of the first line is refused as well once the file holds something, even though
  // that line was its own.
  EXPECT_EQ(first->append_if_empty("head\n"), 1);
  first.reset();
  second.reset();
  host.close_directory(dir);
  EXPECT_EQ(t.read("J.TXT"), "head\nrecord\n");
}

// A folder is made and removed inside an open parent; one that holds
// anything stays, and a name taken by a file is neither made nor removed.
TEST(WindowsHost, MakesAndRemovesFolders) {
  WindowsTree t;
  t.file("PLAIN.DAT", "x");
  WindowsHost host;
  HostDir root = host.open_root(t.root());
  ASSERT_NE(root, noHostDir);
  EXPECT_EQ(host.make_directory(root, "NEW"), 0);
  EXPECT_EQ(host.make_directory(root, "NEW"), dos_error::fileExists);
  EXPECT_EQ(host.make_directory(root, "PLAIN.DAT"), dos_error::fileExists);
  HostDir made = host.open_directory(root, "NEW");
  ASSERT_NE(made, noHostDir);
  // SUB is made through the handle on NEW, which shows that an opened folder serves as a parent
  // just as the root does.
  EXPECT_EQ(host.make_directory(made, "SUB"), 0);
  EXPECT_TRUE(t.exists("NEW/SUB"));
  EXPECT_EQ(host.remove_directory(root, "NEW"), dos_error::directoryNotEmpty);
  // Only a failure is asked for, not a particular code; the file must still be there at the end.
  EXPECT_NE(host.remove_directory(root, "PLAIN.DAT"), 0);
  EXPECT_EQ(host.remove_directory(made, "SUB"), 0);
  // A folder with a handle still open on it may linger after its removal, so this one is closed
  // before NEW is removed and looked for.
  host.close_directory(made);
  EXPECT_EQ(host.remove_directory(root, "NEW"), 0);
  EXPECT_FALSE(t.exists("NEW"));
  EXPECT_TRUE(t.exists("PLAIN.DAT"));
  host.close_directory(root);
}

TEST(WindowsHost, KnowsTheDrivesAndTheWorkingDirectory) {
  WindowsHost host;
  DWORD drives = GetLogicalDrives();
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    SCOPED_TRACE(std::string("drive ") + letter);
    // GetLogicalDrives sets bit 0 for A, bit 1 for B and so on: C is bit 2, mask 4.
    bool mapped = (drives & (DWORD{1} << (letter - 'A'))) != 0;
    auto root = host.drive_root(letter);
    EXPECT_EQ(root.has_value(), mapped);
    if (root) {
      EXPECT_EQ(*root, (std::string{letter, ':', '/'}));
    }
  }
  char cwd[MAX_PATH + 1];
  DWORD length = GetCurrentDirectoryA(sizeof cwd, cwd);
  ASSERT_GT(length, 0u);
  std::string expected = host_path_of(std::string(cwd, length));
  EXPECT_EQ(host.working_directory(), expected);
  EXPECT_EQ(host.working_directory().find('\\'), std::string::npos);
}

// The expected date comes from the system clock, and the day of the year is worked out separately
// from two calendar dates.
TEST(WindowsHost, GivesTheLocalDateWithItsDayOfTheYear) {
  WindowsHost host;
  SYSTEMTIME before;
  GetLocalTime(&before);
  HostDate date = host.local_date();
  EXPECT_EQ(date.year, before.wYear);
  EXPECT_EQ(date.month, before.wMonth);
  EXPECT_EQ(date.day, before.wDay);
  // Day of the year from the calendar: days since 1 January, plus one.
  SYSTEMTIME january{};
  january.wYear = before.wYear;
  january.wMonth = 1;
  january.wDay = 1;
  SYSTEMTIME today{};
  today.wYear = before.wYear;
  today.wMonth = before.wMonth;
  today.wDay = before.wDay;
  FILETIME start, now;
  SystemTimeToFileTime(&january, &start);
  SystemTimeToFileTime(&today, &now);
  // A FILETIME is a 64-bit count split into two 32-bit halves; it is widened before the shift so
  // that the high half is not lost.
  auto ticks = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  // FILETIME counts units of 100 nanoseconds, 10000000 to the second, which makes 864000000000 a
  // day.
  unsigned long long perDay = 24ull * 60 * 60 * 10000000;
  // Both times are midnight, so the difference is whole days: 1 February is 31 days after 1
  // January, which gives 32.
  EXPECT_EQ(date.dayOfYear, static_cast<int>((ticks(now) - ticks(start)) / perDay) + 1);
}

// cmd.exe reads the text after "/c" raw: the copy command's quotes must reach
// it as they are, and its exit status must come back.
TEST(WindowsHost, RunsTheInterpreterWithTheCommandTailAsItIs) {
  WindowsTree t;
  // The space in this name and the "&" in the folder's are there to need the quotes: without them
  // cmd.exe would split the path at the space and take "&" as the start of another command.
  t.file("MY FILE.DAT", "payload");
  t.dir("A&B");
  WindowsHost host;
  auto comspec = host.environment("COMSPEC");
  ASSERT_TRUE(comspec.has_value());
  ASSERT_TRUE(host.is_runnable(*comspec));
  std::string from = windows_path(t.path("MY FILE.DAT"));
  std::string to = windows_path(t.path("A&B/COPY.DAT"));
  EXPECT_EQ(host.run_program(*comspec, {"/c", "COPY \"" + from + "\" \"" + to + "\" >NUL"}), 0);
  EXPECT_EQ(t.read("A&B/COPY.DAT"), "payload");
  EXPECT_EQ(host.run_program(*comspec, {"/c", "exit 3"}), 3);
  // -1 tells a program that could not be started from one that ran and returned a status of its
  // own.
  EXPECT_EQ(host.run_program(t.path("NOSUCH.EXE"), {}), -1);
  EXPECT_FALSE(host.is_runnable(t.root()));
}

// The DOS layer over this host: the drive and directory are the process's,
// and names are the DOS view of the folder's entries.
TEST(WindowsHost, CarriesTheDosLayer) {
  WindowsTree t;
  t.file("this.dat", "payload");
  t.file("LONGNAME.TEXT", "x");
  t.dir("SUB");
  // The working directory belongs to the whole process, so it is saved here and put back at the
  // end for the tests that follow.
  char oldCwd[MAX_PATH + 1];
  DWORD oldLength = GetCurrentDirectoryA(sizeof oldCwd, oldCwd);
  ASSERT_GT(oldLength, 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(windows_path(t.root()).c_str()));
  {
    WindowsHost host;
    StringOutput out;
    HostDos dos(host, out);
    std::string problem;
    ASSERT_EQ(dos.start(problem), 0) << problem;
    // DOS numbers drives from 1 for A, so a tree on C gives 3. The subtraction relies on
    // host_path_of having made the letter upper case.
    EXPECT_EQ(dos.current_drive(), t.root()[0] - 'A' + 1);
    SearchRecord record;
    std::vector<std::string> found;
    for (int r = dos.find_first("*.*", record); r == 0; r = dos.find_next(record))
      found.push_back(record.name);
    // One name is left of three entries: "this.dat" appears in upper case, LONGNAME.TEXT does not
    // fit the 8.3 form with its four-letter extension, and SUB is a folder.
    EXPECT_EQ(found, std::vector<std::string>{"THIS.DAT"});
    // 0 means found, and the case of the letters does not matter.
    EXPECT_EQ(dos.exists("This.Dat"), 0);
    EXPECT_EQ(dos.rename("THIS.DAT", "SUB\\THIS.000"), 0);
    EXPECT_EQ(t.read("SUB/THIS.000"), "payload");
    // There is no separator after the colon, so the path starts from that drive's current
    // directory, which is the tree's root.
    EXPECT_EQ(dos.exists(std::string(1, t.root()[0]) + ":SUB\\THIS.000"), 0);
  }
  // Has to happen before `t` is destroyed, since Windows does not remove a folder that is a
  // process's current directory.
  SetCurrentDirectoryA(std::string(oldCwd, oldLength).c_str());
}

}  // namespace
}  // namespace platform
