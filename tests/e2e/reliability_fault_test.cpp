// Faults from outside the program during a run: a file-size limit while a copy
// is written, a destination directory that goes away or turns read-only, a
// source that vanishes between the search and the copy, and interpreters that
// are missing, fail, copy nothing or print a flood. Each time the program
// reports the file, goes on with the next one and loses nothing.
//
// Faults in the middle of a run come from a stand-in interpreter: a shell
// script that runs the built interpreter and does something to the tree
// before its first or its second call.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"

// Without the Windows end-to-end target there is nothing to skip.
#ifndef VORNIKAT_REQUIRE_POSIX_HOST
#define VORNIKAT_REQUIRE_POSIX_HOST(why)
#endif

namespace e2e {
namespace {

constexpr const char* posixOnly =
    "injects faults through a shell-script interpreter and POSIX limits";

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

// The program's own lines: its messages and the "Processed" lines, without
// what the interpreter printed between them.
Lines program_lines(const std::string& out) {
  Lines lines;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    bool message = line.size() > 6 && (line[0] == 'E' || line[0] == 'W' || line[0] == 'A') &&
                   line.compare(4, 3, ":- ") == 0;
    if (message || line.rfind("Processed ", 0) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Regular files in the drive folders, hidden ones included, with content.
Files drive_files(const Tree& tree) {
  Files files;
  for (const auto& [path, content] : tree.snapshot()) {
    if (content == "<dir>") continue;
    if (path.rfind("c/", 0) == 0 || path.rfind("d/", 0) == 0) files[path] = content;
  }
  return files;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// A stand-in interpreter outside the drives: runs `first` ahead of its first
// COPY and `second` ahead of its second, in the tree's root.
std::string hooked_interpreter(const Tree& tree, const std::string& first,
                               const std::string& second,
                               const std::string& interpreter = VORNIKAT_INTERPRETER) {
  std::string script = tree.path("hook.sh");
  std::ofstream(script) << "#!/bin/sh\n"
                        << "root=" << quoted(tree.root()) << "\n"
                        << "n=$(cat \"$root/calls\" 2>/dev/null || echo 0)\n"
                        << "n=$((n + 1)); echo $n >\"$root/calls\"\n"
                        << "if [ $n -eq 1 ]; then (cd \"$root\" && " << first << "); fi\n"
                        << "if [ $n -eq 2 ]; then (cd \"$root\" && " << second << "); fi\n"
                        << "exec " << quoted(interpreter) << " \"$@\"\n";
  chmod(script.c_str(), 0755);
  return script;
}

struct Case {
  const char* description;
  std::vector<std::string> args;
  std::string first = "true";   // shell commands ahead of the first COPY
  std::string second = "true";  // and ahead of the second
  Lines lines;                  // the program's own lines, in order
  Files filesAfter;             // every file left in the drives
};

// Runs `spec`, whose arguments are the case's unless it wraps the program.
void run_case(const Case& c, Tree& tree, RunSpec spec) {
  SCOPED_TRACE(c.description);
  if (spec.args.empty()) spec.args = c.args;
  RunResult r = tree.run(spec);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(program_lines(r.out), c.lines) << r.out;
  EXPECT_EQ(drive_files(tree), c.filesAfter);
}

void three_files(Tree& tree) {
  tree.file("c/A.DAT", "a");
  tree.file("c/B.DAT", "b");
  tree.file("c/C.DAT", "c");
  tree.directory("d/OUT");
}

TEST(FaultDuringRun, ReportsTheFileGoesOnAndLosesNothing) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  const Case cases[] = {
      {"the destination directory goes away after the first copy",
       {"*.DAT", "-s", "-v", "-p:D:\\OUT"},
       "true",
       "mv d/OUT d/GONE",
       {"Processed A.DAT to D:\\OUT\\A.000 successfully.",
        "E009:- Copy of B.DAT to D:\\OUT\\B.001 failed.",
        "E009:- Copy of C.DAT to D:\\OUT\\C.002 failed."},
       {{"d/GONE/A.000", "a"}, {"c/B.DAT", "b"}, {"c/C.DAT", "c"}, {"d/IN/I.DAT", "i"}}},
      {"a same-drive destination goes away: the copy and the renames after it fail",
       {"B*.DAT", "D:\\IN\\I.DAT", "C*.DAT", "-s", "-v", "-p:C:\\OUT"},
       "mv c/OUT c/GONE",
       "true",
       {"Processed B.DAT to C:\\OUT\\B.000 successfully.",
        "E009:- Copy of D:\\IN\\I.DAT to C:\\OUT\\I.000 failed.",
        "E010:- Rename of C.DAT to C:\\OUT\\C.000 failed, code 3"},
       {{"c/GONE/B.000", "b"}, {"d/IN/I.DAT", "i"}, {"c/A.DAT", "a"}, {"c/C.DAT", "c"}}},
      {"the source vanishes between the search and its copy",
       {"*.DAT", "-s", "-v", "-p:D:\\OUT"},
       "rm c/A.DAT",
       "true",
       {"E009:- Copy of A.DAT to D:\\OUT\\A.000 failed.",
        "Processed B.DAT to D:\\OUT\\B.001 successfully.",
        "Processed C.DAT to D:\\OUT\\C.002 successfully."},
       {{"d/OUT/B.001", "b"}, {"d/OUT/C.002", "c"}, {"d/IN/I.DAT", "i"}}},
      {"the source turns into a directory before its copy",
       {"*.DAT", "-s", "-c", "-v"},
       "rm c/A.DAT && mkdir c/A.DAT",
       "true",
       {"E009:- Copy of A.DAT to A.000 failed.", "Processed B.DAT to B.001 successfully.",
        "Processed C.DAT to C.002 successfully."},
       {{"c/B.DAT", "b"},
        {"c/B.001", "b"},
        {"c/C.DAT", "c"},
        {"c/C.002", "c"},
        {"d/IN/I.DAT", "i"}}},
      {"an interpreter that prints a flood on both outputs",
       {"*.DAT", "-s", "-v", "-p:D:\\OUT"},
       "head -c 2000000 /dev/zero | tr '\\0' x; head -c 2000000 /dev/zero | tr '\\0' y >&2",
       "true",
       {"Processed A.DAT to D:\\OUT\\A.000 successfully.",
        "Processed B.DAT to D:\\OUT\\B.001 successfully.",
        "Processed C.DAT to D:\\OUT\\C.002 successfully."},
       {{"d/OUT/A.000", "a"}, {"d/OUT/B.001", "b"}, {"d/OUT/C.002", "c"}, {"d/IN/I.DAT", "i"}}},
  };
  for (const Case& c : cases) {
    Tree tree;
    three_files(tree);
    tree.file("d/IN/I.DAT", "i");
    tree.directory("c/OUT");
    RunSpec spec;
    spec.env["COMSPEC"] = hooked_interpreter(tree, c.first, c.second);
    run_case(c, tree, spec);
  }
}

TEST(FaultDuringRun, SurvivesInterpretersThatFailOrAreMissing) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  const Lines failed = {"E009:- Copy of A.DAT to D:\\OUT\\A.000 failed.",
                        "E009:- Copy of B.DAT to D:\\OUT\\B.001 failed.",
                        "E009:- Copy of C.DAT to D:\\OUT\\C.002 failed."};
  const Files untouched = {{"c/A.DAT", "a"}, {"c/B.DAT", "b"}, {"c/C.DAT", "c"}};
  struct Interpreter {
    const char* description;
    std::optional<std::string> comspec;
  };
  const Interpreter interpreters[] = {
      {"an interpreter that fails", "/bin/false"},
      {"an interpreter that reports success and copies nothing", "/bin/true"},
      {"COMSPEC naming a missing program", "/nonexistent/command.com"},
      {"no COMSPEC and no command.com anywhere", std::nullopt},
  };
  for (const Interpreter& i : interpreters) {
    Tree tree;
    three_files(tree);
    // A program copied away from the built interpreter, which it would find
    // beside itself.
    fs::create_directories(tree.path("bin"));
    fs::copy_file(VORNIKAT_BINARY, tree.path("bin/vornikat"));
    RunSpec spec;
    spec.binary = tree.path("bin/vornikat");
    spec.env["COMSPEC"] = i.comspec;
    run_case({i.description, {"*.DAT", "-s", "-v", "-p:D:\\OUT"}, "", "", failed, untouched}, tree,
             spec);
  }
}

// Lowers the file-size limit of this process, and so of the programs it
// starts, for as long as it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    active_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  ~FileSizeLimit() {
    if (active_) setrlimit(RLIMIT_FSIZE, &saved_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool active() const { return active_; }

 private:
  rlimit saved_{};
  bool active_ = false;
};

TEST(FaultDuringRun, AFileSizeLimitFailsOnlyTheCopyThatMeetsIt) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  const std::string big(64 * 1024, 'B');
  const Case cases[] = {
      {"a move to another drive",
       {"*.DAT", "-s", "-v", "-p:D:\\OUT"},
       "",
       "",
       {"Processed A.DAT to D:\\OUT\\A.000 successfully.",
        "E009:- Copy of BIG.DAT to D:\\OUT\\BIG.001 failed.",
        "Processed C.DAT to D:\\OUT\\C.002 successfully."},
       {{"d/OUT/A.000", "a"}, {"c/BIG.DAT", big}, {"d/OUT/C.002", "c"}}},
      {"a copy on the same drive",
       {"*.DAT", "-s", "-c", "-v"},
       "",
       "",
       {"Processed A.DAT to A.000 successfully.", "E009:- Copy of BIG.DAT to BIG.001 failed.",
        "Processed C.DAT to C.002 successfully."},
       {{"c/A.DAT", "a"},
        {"c/A.000", "a"},
        {"c/BIG.DAT", big},
        {"c/C.DAT", "c"},
        {"c/C.002", "c"}}},
      {"a same-drive rename writes nothing and is not limited",
       {"*.DAT", "-s", "-v"},
       "",
       "",
       {"Processed A.DAT to A.000 successfully.", "Processed BIG.DAT to BIG.001 successfully.",
        "Processed C.DAT to C.002 successfully."},
       {{"c/A.000", "a"}, {"c/BIG.001", big}, {"c/C.002", "c"}}},
  };
  for (const Case& c : cases) {
    Tree tree;
    tree.file("c/A.DAT", "a");
    tree.file("c/BIG.DAT", big);
    tree.file("c/C.DAT", "c");
    tree.directory("d/OUT");
    FileSizeLimit limit(16 * 1024);
    ASSERT_TRUE(limit.active());
    run_case(c, tree, RunSpec{});
  }
}

TEST(FaultDuringRun, ADestinationTurnedReadOnlyFailsTheRestCleanly) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  const Case cases[] = {
      {"copies into another drive",
       {"*.DAT", "-s", "-v", "-p:D:\\OUT"},
       "true",
       "chmod 555 d/OUT",
       {"Processed A.DAT to D:\\OUT\\A.000 successfully.",
        "E009:- Copy of B.DAT to D:\\OUT\\B.001 failed.",
        "E009:- Copy of C.DAT to D:\\OUT\\C.002 failed."},
       {{"d/OUT/A.000", "a"}, {"c/B.DAT", "b"}, {"c/C.DAT", "c"}, {"d/IN/I.DAT", "i"}}},
      {"a copy and renames into a directory of the same drive",
       {"B*.DAT", "D:\\IN\\I.DAT", "C*.DAT", "-s", "-v", "-p:C:\\OUT"},
       "chmod 555 c/OUT",
       "true",
       {"Processed B.DAT to C:\\OUT\\B.000 successfully.",
        "E009:- Copy of D:\\IN\\I.DAT to C:\\OUT\\I.000 failed.",
        "E010:- Rename of C.DAT to C:\\OUT\\C.000 failed, code 5"},
       {{"c/OUT/B.000", "b"}, {"d/IN/I.DAT", "i"}, {"c/A.DAT", "a"}, {"c/C.DAT", "c"}}},
  };
  for (const Case& c : cases) {
    Tree tree;
    three_files(tree);
    tree.file("d/IN/I.DAT", "i");
    tree.directory("c/OUT");
    std::string why;
    std::optional<RunSpec> spec = unprivileged(tree, c.args, why);
    if (!spec) GTEST_SKIP() << why;
    // The interpreter the user can reach: the one staged for him, if any.
    auto staged = spec->env.find("COMSPEC");
    spec->env["COMSPEC"] = staged == spec->env.end() || !staged->second
                               ? hooked_interpreter(tree, c.first, c.second)
                               : hooked_interpreter(tree, c.first, c.second, *staged->second);
    run_case(c, tree, *spec);
  }
}

}  // namespace
}  // namespace e2e
