// The built command.com on real trees with drives C and D (and E where said):
// what it prints, its exit status, and what it leaves on disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

using Names = std::vector<std::string>;

// These literals hold the exact padding, eight spaces before the digit, because the tests compare
// the whole of standard output.
constexpr const char* copiedNone = "        0 File(s) copied\n";
constexpr const char* copiedOne = "        1 File(s) copied\n";
// A shell that sets a file-size limit (in 512-byte blocks) and then runs the
// interpreter in its place: $0 is the interpreter, "$@" its arguments.
constexpr const char* limitedRun = "ulimit -f 128; exec \"$0\" \"$@\"";

// The command travels as one argument after /c, spaces included, so the interpreter itself has to
// split it into COPY, source and destination.
RunResult interpret(const Tree& tree, const std::string& commandText,
                    const std::string& cwd = "c/data") {
  RunSpec spec;
  spec.binary = VORNIKAT_INTERPRETER;
  spec.args = {"/c", commandText};
  spec.cwd = cwd;
  return tree.run(spec);
}

// The source tree of most cases: C:\DATA\THIS.DAT, an empty D:\OUT.
void add_source(const Tree& tree) {
  tree.file("c/data/THIS.DAT", "these bytes");
  tree.directory("d/OUT");
}

// A failed stat records a test failure and returns a zeroed time, since ASSERT cannot be used in a
// function that returns a value.
struct timespec modification_time(const Tree& tree, const std::string& relative) {
  struct stat info {};
  EXPECT_EQ(stat(tree.path(relative).c_str(), &info), 0) << relative;
  return info.st_mtim;
}

void set_modification_time(const Tree& tree, const std::string& relative, time_t seconds,
                           long nanoseconds) {
  // The first element is the access time, which UTIME_OMIT leaves as it is; the second is the
  // modification time. A failed ASSERT here ends only this helper, and the calling test goes on.
  struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, tree.path(relative).c_str(), times, 0), 0) << relative;
}

TEST(InterpreterEndToEnd, CopiesAndReportsOneFile) {
  // The skip returns from the test function, so it stands before any tree is built or program
  // started.
  VORNIKAT_REQUIRE_POSIX_HOST(
      "the project's own command.com is the POSIX build's; Windows runs cmd.exe");
  struct Case {
    const char* description;
    const char* command;
    const char* created;  // relative to the tree's root
  };
  // Together the cases cover how a destination is completed: a missing file name is taken from the
  // source, a missing path from the drive, and a given name is put in upper case and cut.
  // LONGERNAME.DATA keeps eight characters and three, which gives LONGERNA.DAT.
  const Case cases[] = {
      {"to a new name on another drive", "COPY C:\\DATA\\THIS.DAT D:\\OUT\\THAT.DAT",
       "d/OUT/THAT.DAT"},
      {"the name is stored in upper case", "copy this.dat d:\\out\\lower.dat", "d/OUT/LOWER.DAT"},
      {"a long name is cut to 8.3", "COPY THIS.DAT D:\\OUT\\LONGERNAME.DATA", "d/OUT/LONGERNA.DAT"},
      {"into a directory under its own name", "COPY THIS.DAT D:\\OUT", "d/OUT/THIS.DAT"},
      {"into a drive's root", "COPY THIS.DAT D:\\", "d/THIS.DAT"},
      {"into a drive's current directory", "COPY C:\\DATA\\THIS.DAT D:", "d/THIS.DAT"},
      {"within the current directory", "COPY THIS.DAT COPY.DAT", "c/data/COPY.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // A fresh tree for each case matters because two of them create d/THIS.DAT, and a copy left
    // from the first would make the second fail with "File exists".
    Tree tree;
    add_source(tree);
    RunResult r = interpret(tree, c.command);
    EXPECT_EQ(r.out, copiedOne);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(tree.read(c.created), "these bytes");
    EXPECT_EQ(tree.read("c/data/THIS.DAT"), "these bytes");
  }
}

TEST(InterpreterEndToEnd, KeepsEveryByteAndTheModificationTime) {
  VORNIKAT_REQUIRE_POSIX_HOST(
      "the project's own command.com is the POSIX build's; Windows runs cmd.exe");
  Tree tree;
  std::string bytes;
  // 7919 is odd, so the products run through all 256 byte values before repeating: 0, 239, 222 and
  // so on. Zero bytes, line ends and control characters all occur, and a copy that treated the
  // data as text would show up.
  for (unsigned i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>((i * 7919u) % 256u));
  tree.file("c/data/BIG.BIN", bytes);
  tree.file("c/data/EMPTY.DAT", "");
  // The odd nanoseconds show that the copy keeps the fraction of a second too, not just whole
  // seconds. The times are set after the files are written, because writing would change them
  // again.
  set_modification_time(tree, "c/data/BIG.BIN", 631152000, 123456789);  // 1990-01-01
  set_modification_time(tree, "c/data/EMPTY.DAT", 946684800, 0);
  // The empty file checks that a copy with no data to write still creates its destination, counts
  // as one file and carries the time over.
  for (const char* name : {"BIG.BIN", "EMPTY.DAT"}) {
    SCOPED_TRACE(name);
    RunResult r = interpret(tree, std::string("COPY ") + name + " D:\\");
    EXPECT_EQ(r.out, copiedOne);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(tree.read(std::string("d/") + name), tree.read(std::string("c/data/") + name));
    struct timespec from = modification_time(tree, std::string("c/data/") + name);
    struct timespec to = modification_time(tree, std::string("d/") + name);
    EXPECT_EQ(to.tv_sec, from.tv_sec);
    EXPECT_EQ(to.tv_nsec, from.tv_nsec);
  }
}

TEST(InterpreterEndToEnd, ResolvesNamesOnMappedDrivesAsTheProgramDoes) {
  VORNIKAT_REQUIRE_POSIX_HOST(
      "the project's own command.com is the POSIX build's; Windows runs cmd.exe");
  Tree tree("cde");
  tree.file("e/deep/SRC.DAT", "from e");
  tree.directory("c/data");
  tree.directory("d/out");
  // The typed case differs from the host names in every part: Deep finds deep, src.dat finds
  // SRC.DAT and OUT finds out. An existing folder keeps its own case, while the new file gets the
  // upper-case name.
  RunResult r = interpret(tree, "COPY e:\\Deep\\src.dat D:\\OUT\\DST.DAT");
  EXPECT_EQ(r.out, copiedOne);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(tree.list("d/out"), (Names{"DST.DAT"}));
  EXPECT_EQ(tree.read("d/out/DST.DAT"), "from e");

  // The tree has no folder for Q, so the run gets no variable for that drive. The message names
  // the drive alone, without the rest of the path.
  r = interpret(tree, "COPY E:\\DEEP\\SRC.DAT Q:\\X.DAT");
  EXPECT_EQ(r.out, std::string("Invalid drive - Q:\n") + copiedNone);
  EXPECT_EQ(r.status, 1);
}

TEST(InterpreterEndToEnd, RefusesWithOneMessageAndChangesNothing) {
  VORNIKAT_REQUIRE_POSIX_HOST(
      "the project's own command.com is the POSIX build's; Windows runs cmd.exe");
  struct Case {
    const char* description;
    const char* command;
    const char* message;
    bool countLine;  // the zero count follows: COPY ran and failed
  };
  // For a slash inside a path the message shows the slash and one letter only: D:/OUT/X.DAT is
  // reported as /O. Other messages repeat the argument as typed, or name the full target when the
  // destination was a directory, as in D:\KEEP\THIS.DAT.
  const Case cases[] = {
      {"another command", "DEL THIS.DAT", "Bad command or file name\n", false},
      {"a switch", "COPY THIS.DAT D:\\OUT\\X.DAT /V", "Invalid switch - /V\n", true},
      {"a slash inside a path", "COPY THIS.DAT D:/OUT/X.DAT", "Invalid switch - /O\n", true},
      {"concatenation", "COPY THIS.DAT+THIS.DAT D:\\X.DAT", "Invalid parameter - +\n", true},
      {"a wildcard destination", "COPY THIS.DAT D:\\Y?.DAT", "Invalid parameter - D:\\Y?.DAT\n",
       true},
      {"redirection", "COPY THIS.DAT D:\\X.DAT>D:\\LOG", "Invalid parameter - D:\\X.DAT>D:\\LOG\n",
       true},
      {"a missing destination", "COPY THIS.DAT", "Invalid number of parameters\n", true},
      {"an unmapped drive", "COPY THIS.DAT Q:X.DAT", "Invalid drive - Q:\n", true},
      {"a missing source", "COPY NONE.DAT D:\\", "File not found - NONE.DAT\n", true},
      {"a missing directory", "COPY THIS.DAT D:\\NO\\X.DAT", "Path not found - D:\\NO\\X.DAT\n",
       true},
      {"onto itself", "COPY THIS.DAT c:\\data\\this.dat", "File cannot be copied onto itself\n",
       true},
      {"an existing file", "COPY THIS.DAT D:\\OLD.DAT", "File exists - D:\\OLD.DAT\n", true},
      {"an existing file in a directory", "COPY THIS.DAT D:\\KEEP",
       "File exists - D:\\KEEP\\THIS.DAT\n", true},
      {"a read-only directory", "COPY THIS.DAT D:\\RO\\X.DAT", "Access denied\n", true},
      // Entries that the DOS view hides still hold their host names.
      {"a fifo of that name", "COPY THIS.DAT D:\\PIPE.DAT", "File exists - D:\\PIPE.DAT\n", true},
      {"a dangling link of that name", "COPY THIS.DAT D:\\LINK.DAT", "File exists - D:\\LINK.DAT\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    add_source(tree);
    // The lower-case host names show that an existing file is found whatever its case; otherwise
    // D:\OLD.DAT would be created as a second file beside old.dat.
    tree.file("d/old.dat", "old bytes");
    tree.file("d/KEEP/this.dat", "kept bytes");
    tree.directory("d/RO");
    // Mode 0555 lets the directory be read and entered but takes away the right to create a name
    // in it.
    chmod(tree.path("d/RO").c_str(), 0555);
    tree.fifo("d/PIPE.DAT");
    tree.symlink("d/LINK.DAT", "nowhere");
    // Taken once the whole tree is set up, so that any difference afterwards comes from the run.
    auto before = tree.snapshot();
    RunResult r = interpret(tree, c.command);
    EXPECT_EQ(r.out, std::string(c.message) + (c.countLine ? copiedNone : ""));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(tree.snapshot(), before);
    // Gives back the write permission before the tree goes out of scope and is removed.
    chmod(tree.path("d/RO").c_str(), 0755);
  }
}

TEST(InterpreterEndToEnd, WithoutRunSwitchSaysWhatItRuns) {
  VORNIKAT_REQUIRE_POSIX_HOST(
      "the project's own command.com is the POSIX build's; Windows runs cmd.exe");
  Tree tree;
  add_source(tree);
  RunSpec spec;
  spec.binary = VORNIKAT_INTERPRETER;
  // With no /c in front, the same words that would otherwise be a valid copy must only bring up
  // the usage line.
  spec.args = {"COPY", "THIS.DAT", "D:\\"};
  spec.cwd = "c/data";
  RunResult r = tree.run(spec);
  EXPECT_EQ(r.out, "Runs one command: command.com /c COPY source destination\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(tree.list("d"), (Names{"OUT"}));
}

TEST(InterpreterEndToEnd, NeverTouchesAnExistingDestination) {
  VORNIKAT_REQUIRE_POSIX_HOST(
      "the project's own command.com is the POSIX build's; Windows runs cmd.exe");
  Tree tree;
  add_source(tree);
  tree.file("d/OUT/target.dat", "precious");
  set_modification_time(tree, "d/OUT/target.dat", 631152000, 5);
  struct stat before {};
  ASSERT_EQ(stat(tree.path("d/OUT/target.dat").c_str(), &before), 0);
  // All three spellings lead to the one host file target.dat. The first two differ in case only,
  // and TARGET.DATA is cut to TARGET.DAT before the lookup, yet the message shows the name as
  // typed.
  for (const char* destination :
       {"D:\\OUT\\TARGET.DAT", "d:\\out\\Target.Dat", "D:\\OUT\\TARGET.DATA"}) {
    SCOPED_TRACE(destination);
    RunResult r = interpret(tree, std::string("COPY THIS.DAT ") + destination);
    EXPECT_EQ(r.out, std::string("File exists - ") + destination + "\n" + copiedNone);
    EXPECT_EQ(r.status, 1);
  }
  struct stat after {};
  ASSERT_EQ(stat(tree.path("d/OUT/target.dat").c_str(), &after), 0);
  // The same inode shows that the file was not deleted and made anew or replaced by a rename. The
  // unchanged time and content show that it was not written in place either.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(tree.read("d/OUT/target.dat"), "precious");
  EXPECT_EQ(tree.list("d/OUT"), (Names{"target.dat"}));
}

TEST(InterpreterEndToEnd, FileSizeLimitMidCopyLeavesNoDestination) {
  VORNIKAT_REQUIRE_POSIX_HOST(
      "the project's own command.com is the POSIX build's; Windows runs cmd.exe");
  struct Case {
    const char* description;
    const char* prelude;
  };
  // An ignored signal stays ignored across exec, so in the first case the write past the limit
  // simply fails with an error. At its default action SIGXFSZ would end the process, so the second
  // case passes only if the interpreter deals with the signal itself. Both must give the same
  // message and status.
  const Case cases[] = {{"the signal ignored by the caller", "trap '' XFSZ; "},
                        {"the signal at its default action", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    // The limit is 128 blocks of 512 bytes, or 65536 bytes, and the file has 1048576, sixteen
    // times as many, so the copy is well under way when it fails.
    tree.file("c/data/BIG.DAT", std::string(1 << 20, 'x'));  // 1 MiB over a 64 KiB limit
    tree.directory("d/OUT");
    RunSpec spec;
    spec.binary = "/bin/sh";
    // After the script, sh takes the next argument as $0 and the rest as "$@". The exec in the
    // script replaces the shell, so the status comes from the interpreter directly.
    spec.args = {"-c", std::string(c.prelude) + limitedRun, VORNIKAT_INTERPRETER, "/c",
                 "COPY BIG.DAT D:\\OUT\\BIG.DAT"};
    spec.cwd = "c/data";
    RunResult r = tree.run(spec);
    EXPECT_EQ(r.out, std::string("File too large\n") + copiedNone);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(tree.list("d/OUT"), Names{});
  }
}

// A file system that is full, or mounted read-only, refuses the copy even to
// root, whom file modes do not stop: a small tmpfs mounted over D:\OUT in a
// private user and mount namespace, which unprivileged users may create where
// the kernel allows it. The shell runs the interpreter there and then lists
// the mount on standard error, before the namespace and its mount go away.
TEST(InterpreterEndToEnd, FullOrReadOnlyFileSystemLeavesNothing) {
  VORNIKAT_REQUIRE_POSIX_HOST(
      "the project's own command.com is the POSIX build's; Windows runs cmd.exe");
  // Here $0 is the interpreter, $1 the mount options, $2 the folder and $3 the command. Status 99
  // keeps a failed mount apart from a refused copy, which gives 1. The status is saved at once
  // because ls would overwrite $?.
  constexpr const char* inNamespace =
      "mount -t tmpfs -o \"$1\" vornikat \"$2\" || exit 99; \"$0\" /c \"$3\"; status=$?; "
      "ls -A \"$2\" >&2; exit $status";
  struct Case {
    const char* description;
    const char* mountOptions;
    const char* message;
  };
  const Case cases[] = {
      {"no space left", "size=64k", "Insufficient disk space\n"},
      {"a read-only file system", "ro", "Access denied\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/data/BIG.DAT", std::string(1 << 20, 'x'));  // more than the 64 KiB mount holds
    tree.directory("d/OUT");
    const std::vector<std::string> privateMount = {"--user", "--map-root-user", "--mount",
                                                   "/bin/sh", "-c"};
    // The probe tries the same mount in a namespace of its own, which vanishes when the probe
    // ends, so the folder is untouched for the real run. In its script $0 is the folder.
    RunSpec probe;
    probe.binary = "/usr/bin/unshare";
    probe.args = privateMount;
    probe.args.push_back(std::string("mount -t tmpfs -o ") + c.mountOptions + " vornikat \"$0\"");
    probe.args.push_back(tree.path("d/OUT"));
    // The access check comes first, so no run is tried when unshare is missing. A skip ends the
    // whole test, not just this case.
    if (access(probe.binary.c_str(), X_OK) != 0 || tree.run(probe).status != 0) {
      GTEST_SKIP() << "this system lets no process mount a tmpfs in a private namespace";
    }
    RunSpec spec;
    spec.binary = probe.binary;
    spec.args = privateMount;
    spec.args.insert(spec.args.end(), {inNamespace, VORNIKAT_INTERPRETER, c.mountOptions,
                                       tree.path("d/OUT"), "COPY BIG.DAT D:\\OUT\\BIG.DAT"});
    spec.cwd = "c/data";
    RunResult r = tree.run(spec);
    EXPECT_EQ(r.out, std::string(c.message) + copiedNone);
    // Standard error carries the listing made by ls -A, which prints nothing for an empty folder.
    // It has to be made inside the namespace, as the mount cannot be seen from the test process.
    EXPECT_EQ(r.err, "") << "left in the mount";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(tree.read("c/data/BIG.DAT"), std::string(1 << 20, 'x'));
  }
}

// Starts the interpreter without waiting, with the tree's drives, its output
// into files beside the drives and the given signals at their default action.
pid_t start_interpreter(const Tree& tree, const std::string& commandText) {
  // Owns the characters that argv and envp point into, so it must stay unchanged and alive until
  // posix_spawn returns. The first three entries are arguments and the last three are the whole
  // environment; the indexes below depend on that order.
  std::vector<std::string> texts = {VORNIKAT_INTERPRETER,
                                    "/c",
                                    commandText,
                                    "VORNIKAT_DRIVE_C=" + tree.drive('c'),
                                    "VORNIKAT_DRIVE_D=" + tree.drive('d'),
                                    "PATH=/usr/bin:/bin"};
  std::vector<char*> argv = {texts[0].data(), texts[1].data(), texts[2].data(), nullptr};
  std::vector<char*> envp = {texts[3].data(), texts[4].data(), texts[5].data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, tree.path("out.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, tree.path("err.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A spawned program inherits ignored signals. If the test process were started with SIGINT or
  // SIGTERM ignored, the interpreter would ignore them too unless they are reset here. SIGKILL
  // needs no entry because it cannot be ignored.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  std::string cwd = tree.path("c/data");
  // The change of folder happens in the child only, so the test process keeps its own current
  // directory.
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  // posix_spawn returns an error number on failure, which is turned into -1 here for the caller to
  // check.
  if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

// Waits until the watched file is opened.
bool wait_for_event(int watch) {
  // The kernel writes inotify_event records into the buffer, which is why it has their alignment.
  alignas(struct inotify_event) char buffer[4096];
  // The descriptor is opened without IN_NONBLOCK, so this read waits until an event comes. The
  // event's content is not looked at, since the test watches one file for IN_OPEN alone.
  return read(watch, buffer, sizeof buffer) > 0;
}

// Every host name in a directory, hidden ones included.
Names all_names(const std::string& directory) {
  // The order is whatever the directory gives, which does not matter for the comparison with an
  // empty list.
  Names names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  return names;
}

// A file of real data (no holes, which are copied at once), written in large pieces.
void write_data_file(const std::string& path, std::size_t megabytes) {
  std::string piece(std::size_t{1} << 20, 'x');
  std::ofstream file(path, std::ios::binary);
  for (std::size_t i = 0; i < megabytes; ++i) file.write(piece.data(), piece.size());
}

// A copy ended by a signal leaves nothing in the destination's directory:
// SIGINT and SIGTERM after the interpreter's cleanup, and SIGKILL, which
// allows none, because the copy is written into an unnamed file.
TEST(InterpreterEndToEnd, SignalDuringCopyLeavesNothingBehind) {
  VORNIKAT_REQUIRE_POSIX_HOST(
      "the project's own command.com is the POSIX build's; Windows runs cmd.exe");
  for (int signal : {SIGINT, SIGTERM, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    Tree tree;
    tree.directory("c/data");
    // Large enough that the copy is still running when the signal arrives.
    write_data_file(tree.path("c/data/HUGE.DAT"), 256);
    tree.directory("d/OUT");
    // Close-on-exec keeps the watch descriptor from being passed on to the interpreter.
    int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch has to be added after the file is written, or that opening would count as the
    // event, and before the interpreter starts, or its opening could be missed.
    ASSERT_GE(inotify_add_watch(watch, tree.path("c/data/HUGE.DAT").c_str(), IN_OPEN), 0);
    pid_t pid = start_interpreter(tree, "COPY HUGE.DAT D:\\OUT\\HUGE.DAT");
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(wait_for_event(watch));
    // Opening the source comes before the copying, so a short pause lets the copy begin; a much
    // longer one could let it finish.
    usleep(2000);  // well inside the copy of 256 MB
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(watch);
    // For SIGINT and SIGTERM this also requires that the interpreter, once it has cleaned up,
    // still dies of the signal rather than exiting with a status. A copy that finished first exits
    // normally and fails here, instead of letting the checks below pass for the wrong reason.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the copy ended before the signal; status " << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(all_names(tree.path("d/OUT")), Names{});
    // An interrupted copy prints neither a count line nor a message.
    EXPECT_EQ(tree.read("out.txt"), "");
    EXPECT_EQ(tree.read("err.txt"), "");
  }
}

}  // namespace
}  // namespace e2e
