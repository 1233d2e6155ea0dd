// A destination folder swapped for a symbolic link while the program works:
// a helper process exchanges the folder SUB with a link beside it, which
// names a folder outside every drive, as fast as it can, while thousands of
// files are renamed, moved or copied into SUB. Afterwards no file is outside
// the drives, none is lost, and each file's message tells what happened to it.
// The size is 2,000 files unless VORNIKAT_RACE_FILES says otherwise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

namespace e2e {
namespace {

constexpr const char* posixOnly = "swaps folders with renameat2, which only Linux has";

int race_files() {
  const char* text = std::getenv("VORNIKAT_RACE_FILES");
  int n = text ? std::atoi(text) : 0;
  return n >= 10 ? n : 2000;
}

std::string numbered(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "F%07d", n);
  return text;
}

// Exchanges `folder` and `link` in a loop from a child process until stopped;
// stopping leaves the folder at its own name again. It pauses between two
// exchanges, so that it makes about as many on any machine: spinning on a
// free core of its own it would hold the directory's lock most of the time
// and slow the run by a factor that grows with the machine.
class Swapper {
 public:
  Swapper(std::string folder, std::string link)
      : folder_(std::move(folder)), link_(std::move(link)) {
    child_ = fork();
    if (child_ == 0) {
      const timespec pause{0, pauseNanoseconds};
      while (true) {
        syscall(SYS_renameat2, AT_FDCWD, folder_.c_str(), AT_FDCWD, link_.c_str(), RENAME_EXCHANGE);
        nanosleep(&pause, nullptr);
      }
    }
  }
  ~Swapper() { stop(); }
  Swapper(const Swapper&) = delete;
  Swapper& operator=(const Swapper&) = delete;

  void stop() {
    if (child_ <= 0) return;
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
    child_ = 0;
    struct stat st;
    if (lstat(folder_.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
      syscall(SYS_renameat2, AT_FDCWD, folder_.c_str(), AT_FDCWD, link_.c_str(), RENAME_EXCHANGE);
  }
  bool started() const { return child_ > 0; }

 private:
  static constexpr long pauseNanoseconds = 50'000;
  std::string folder_, link_;
  pid_t child_ = 0;
};

// What the output says of each source file: "ok" for a "Processed" line, the
// message number for a failure, and how many lines it had.
struct Said {
  std::map<std::string, std::string> verdict;
  std::map<std::string, int> lines;
  int processed = 0;
  std::map<std::string, int> failures;  // message number -> lines
};

Said read_output(const std::string& out) {
  Said said;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::string code = line.substr(0, 4);
    std::string source;
    if (line.rfind("Processed ", 0) == 0) {
      source = line.substr(10, line.find(' ', 10) - 10);
      code = "ok";
      ++said.processed;
    } else if (code == "E009" || code == "E010" || code == "E011" || code == "W012") {
      std::size_t of = line.find(" of ");
      source = line.substr(of + 4, line.find(' ', of + 4) - of - 4);
      // A failed flush names the copy first and the source it keeps last; a
      // source kept without a delete is named first.
      if (std::size_t kept = line.rfind(" is kept"); kept != std::string::npos) {
        std::size_t colon = line.rfind(": ", kept);
        std::size_t from = colon == std::string::npos ? line.find(' ') + 1 : colon + 2;
        source = line.substr(from, kept - from);
      }
      ++said.failures[code];
    } else {
      continue;  // the interpreter's own lines
    }
    said.verdict[source] = code;
    ++said.lines[source];
  }
  return said;
}

// Every entry below a host folder that is not a folder, relative to it.
std::vector<std::string> files_below(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
    if (!entry.is_directory(error)) found.push_back(entry.path().lexically_relative(folder));
  }
  return found;
}

struct Race {
  const char* description;
  std::vector<std::string> options;  // after the spec
  char destinationDrive;
  bool keepsSource;
};

class RaceAgainstASwappedFolder : public ::testing::TestWithParam<Race> {};

TEST_P(RaceAgainstASwappedFolder, NoFileLeavesTheDriveAndEveryMessageIsTrue) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  const Race& race = GetParam();
  const int n = race_files();
  Tree tree;
  for (int i = 0; i < n; ++i) tree.file("c/" + numbered(i) + ".DAT", numbered(i) + "\n");
  const std::string drive(1, race.destinationDrive);
  tree.directory(drive + "/SUB");
  tree.directory("outside");
  tree.symlink(drive + "/LINK", tree.path("outside"));

  RunSpec spec{.args = {"*.DAT"}};
  spec.args.insert(spec.args.end(), race.options.begin(), race.options.end());
  spec.timeout = std::chrono::minutes(10);
  Swapper swapper(tree.path(drive + "/SUB"), tree.path(drive + "/LINK"));
  ASSERT_TRUE(swapper.started());
  RunResult r = tree.run(spec);
  swapper.stop();
  ASSERT_FALSE(r.timedOut);

  std::vector<std::string> outside = files_below(tree.path("outside"));
  EXPECT_TRUE(outside.empty()) << outside.size() << " files outside every drive, e.g. "
                               << outside.front();

  Said said = read_output(r.out);
  std::map<std::string, int> fates;
  for (int i = 0; i < n; ++i) {
    const std::string source = numbered(i) + ".DAT";
    SCOPED_TRACE(source);
    bool atSource = tree.exists("c/" + source);
    std::vector<std::string> copies;
    for (const auto& name : tree.list(drive + "/SUB")) {
      if (name.rfind(numbered(i) + ".", 0) == 0) copies.push_back(name);
    }
    ASSERT_LE(copies.size(), 1u);
    bool atDestination = !copies.empty();
    if (atDestination) {
      EXPECT_EQ(tree.read(drive + "/SUB/" + copies[0]), numbered(i) + "\n");
    }
    if (atSource) {
      EXPECT_EQ(tree.read("c/" + source), numbered(i) + "\n");
    }
    EXPECT_TRUE(atSource || atDestination) << "lost";
    EXPECT_EQ(said.lines[source], 1) << "one line for each file";
    const std::string& verdict = said.verdict[source];
    if (verdict == "ok") {
      // Processed: the file is at its destination, and its source went
      // exactly when the run was to move it.
      EXPECT_TRUE(atDestination);
      EXPECT_EQ(atSource, race.keepsSource);
    } else {
      // Failed: the source is where it was; a copy that the folder's swap hid
      // from the check may stand at the destination, never in place of it.
      EXPECT_TRUE(atSource) << verdict;
      if (race.destinationDrive == 'c') {
        EXPECT_FALSE(atDestination) << verdict;
      }
    }
    ++fates[verdict + (atSource ? " source" : "") + (atDestination ? " destination" : "")];
  }
  std::cout << "[ figures  ] " << race.description << ", " << n << " files:";
  for (const auto& [fate, count] : fates) std::cout << " " << count << " " << fate << ";";
  std::cout << "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, RaceAgainstASwappedFolder,
    ::testing::Values(Race{"renames into C:SUB", {"-j", "-v", "-p:SUB"}, 'c', false},
                      Race{"moves to D:\\SUB", {"-j", "-v", "-p:D:\\SUB"}, 'd', false},
                      Race{"copies to D:\\SUB", {"-j", "-v", "-c", "-p:D:\\SUB"}, 'd', true}),
    [](const ::testing::TestParamInfo<Race>& param) {
      return std::string(param.param.destinationDrive == 'c' ? "Renames"
                         : param.param.keepsSource           ? "Copies"
                                                             : "Moves");
    });

}  // namespace
}  // namespace e2e
