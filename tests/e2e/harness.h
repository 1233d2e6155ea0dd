#pragma once

// End-to-end test support: a fresh temporary tree with drive folders, file
// helpers, and a runner for the built programs.
//
//   e2e::Tree tree;                          // <tmp>/c and <tmp>/d, removed afterwards
//   tree.file("c/data/THIS.DAT", "x");       // parents are made as needed
//   tree.file("c/data/RO.DAT", "", e2e::Access::ReadOnly);
//   auto before = tree.snapshot();
//   e2e::RunResult r = tree.run({.args = {"*.DAT", "-s"}, .cwd = "c/data"});
//   EXPECT_EQ(r.out, "");  EXPECT_EQ(r.err, "");  EXPECT_EQ(r.status, 0);
//   EXPECT_EQ(tree.list("c/data"), (std::vector<std::string>{"THIS.000"}));
//
// The child gets an environment built from scratch: PATH=/usr/bin:/bin,
// VORNIKAT_DRIVE_<X> for each drive folder of the tree, COMSPEC naming the
// built interpreter, the sanitizer option variables of the test process, and
// RunSpec::env on top (a std::nullopt value removes a variable, e.g. COMSPEC).
// Standard input is /dev/null. A child still running after RunSpec::timeout is
// killed with its whole process group and RunResult::timedOut is set.
//
// RunSpec::fakeDate runs the program under faketime at 1989-12-25 12:00:00
// (or at RunSpec::fakeDateAt);
// a test that needs it starts with VORNIKAT_REQUIRE_FAKETIME(), which skips
// the test when the faketime program is not installed.
//
// With VORNIKAT_E2E_TARGET=wine the runs go to the Windows program named by
// VORNIKAT_E2E_EXE, started by Wine, with cmd.exe as its interpreter. The
// drive folders are then fixed: VORNIKAT_E2E_DRIVES names a folder whose
// subfolders c, d, e ... Wine maps as those drives (c is the prefix's drive
// C:, whose own folders such as "windows" the tree leaves alone and never
// shows), so trees follow one another there and never live side by side. A
// run's argument naming VORNIKAT_BINARY becomes Wine and the Windows program,
// the environment is Wine's variables and RunSpec::env (no drive variables,
// no COMSPEC: cmd.exe comes from Wine's own settings), and every line of
// standard output must end in CR LF, which is read back as "\n" alone (on
// standard error too). A test that only a POSIX host can show starts with
// VORNIKAT_REQUIRE_POSIX_HOST("why"), which skips it with that reason there.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

enum class Access { Writable, ReadOnly };

// The fixed date that RunSpec::fakeDate sets unless told another, as faketime reads it.
inline constexpr const char* fakeDateText = "1989-12-25 12:00:00";

// Every member has an initializer, so that designated initializers may leave
// any of them out without a missing-initializer warning.
struct RunSpec {
  std::vector<std::string> args{};  // argv[0] excluded
  std::string cwd = "c";            // relative to the tree's root, or absolute
  std::map<std::string, std::optional<std::string>> env{};
  bool fakeDate = false;
  std::string fakeDateAt = fakeDateText;  // the date fakeDate sets, as faketime reads it
  std::string binary = VORNIKAT_BINARY;
  std::chrono::milliseconds timeout{30000};
  // Asked every few milliseconds while the program runs: once it holds, the
  // program is killed (SIGKILL) as on a timeout, at a point the test chose
  // by what the program has done rather than by how long it took.
  std::function<bool()> killWhen{};
};

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;        // exit status, or 128 + signal number
  bool timedOut = false;  // killed: at the timeout, or once killWhen held
};

// The faketime program's path, or empty when it is not installed.
std::string faketime_path();

// Whether the runs go to the Windows program under Wine (see above).
bool windows_target();

// What a run prints, given what it prints with the DOS interpreter, whose
// COPY reports each copy with "        1 File(s) copied" and a missing
// directory with "Path not found - NAME" and "        0 File(s) copied".
// cmd.exe's COPY prints nothing on standard output for a single file; for a
// missing directory it writes "Path not found." and an empty line to
// standard error instead. Unchanged, and no standard error, on a POSIX host.
std::string with_host_copy_output(const std::string& dosOutput);
std::string host_copy_errors(const std::string& dosOutput);

// A temporary directory holding one folder per drive letter (lower case),
// each mapped as that drive for run(). Removed with everything in it.
class Tree {
 public:
  explicit Tree(const std::string& driveLetters = "cd");
  ~Tree();
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  const std::string& root() const { return root_; }
  // The host path of a path relative to the root.
  std::string path(const std::string& relative) const;
  // The host folder of a drive ('c' or 'C').
  std::string drive(char letter) const;

  void file(const std::string& relative, const std::string& content = "",
            Access access = Access::Writable) const;
  void directory(const std::string& relative) const;
  void fifo(const std::string& relative) const;
  void symlink(const std::string& relative, const std::string& target) const;

  bool exists(const std::string& relative) const;
  std::string read(const std::string& relative) const;
  // Host names in a directory, sorted, without "." and "..".
  std::vector<std::string> list(const std::string& relative) const;
  // Every entry below the root: relative path to content ("<dir>" for a
  // directory, "<other>" for anything else, " (read-only)" appended to a
  // read-only file's content). Compare two to show that nothing was touched.
  std::map<std::string, std::string> snapshot() const;

  RunResult run(const RunSpec& spec) const;

 private:
  // Under Wine: empties the fixed drive folders and removes everything else.
  void clear_fixed_root() const;
  bool hidden_from_view(const std::string& relative) const;

  std::string root_;
  std::string driveLetters_;
};

// A run of the built program with `args` as a user whom the file modes bind:
// as root, the user nobody (through setpriv), who is then given the whole
// tree, with copies of the program and of its interpreter (COMSPEC) staged in
// it, which that user can reach wherever the build lies; as anyone else,
// that user. Nothing, with `why` set, when root cannot
// drop to nobody here.
std::optional<RunSpec> unprivileged(const Tree& tree, const std::vector<std::string>& args,
                                    std::string& why);

}  // namespace e2e

#define VORNIKAT_REQUIRE_POSIX_HOST(why)                \
  do {                                                  \
    if (::e2e::windows_target()) GTEST_SKIP() << (why); \
  } while (false)

#define VORNIKAT_REQUIRE_FAKETIME()                                    \
  do {                                                                 \
    if (::e2e::faketime_path().empty()) GTEST_SKIP() << "no faketime"; \
  } while (false)
