// The program killed with SIGKILL (with its interpreter) at random moments of
// a run over 1,000 files: renames in place, renames into another directory,
// moves to another drive and copies. After every kill each original content
// is still in a visible file, no visible file holds a partial copy, and a run
// without a kill then finishes the job. The moments come from a seeded
// generator; what is asserted holds wherever a kill lands. Two rounds of
// fresh trees unless VORNIKAT_KILL_ROUNDS asks for more.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "harness.h"

// Without the Windows end-to-end target there is nothing to skip.
#ifndef VORNIKAT_REQUIRE_POSIX_HOST
#define VORNIKAT_REQUIRE_POSIX_HOST(why)
#endif

namespace e2e {
namespace {

constexpr const char* posixOnly = "kills the program and its POSIX interpreter with SIGKILL";

constexpr int filesPerGroup = 250;
constexpr int maxKillsPerCommand = 8;

// Fresh trees to run the commands over; VORNIKAT_KILL_ROUNDS asks for more.
int rounds() {
  const char* text = std::getenv("VORNIKAT_KILL_ROUNDS");
  int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : 2;
}

// One group of files and the command that handles it.
struct Group {
  char letter;
  const char* description;
  std::vector<std::string> args;
  const char* destinationDir;  // relative to the tree's root
  bool sourceRemains;          // a copy keeps its source
  bool duplicatesAllowed;      // a move killed between copy and delete is copied again
  double longestDelayMs;       // about how long the whole command takes
};

const std::vector<Group>& groups() {
  static const std::vector<Group> all = {
      {'R', "renames in place", {"R*.DAT", "R*.TXT", "-s"}, "c/data", false, false, 60},
      {'M',
       "renames into another directory",
       {"M*.DAT", "M*.TXT", "-j", "-p:\\ARCHIVE"},
       "c/ARCHIVE",
       false,
       false,
       60},
      {'X',
       "moves to another drive",
       {"X*.DAT", "X*.TXT", "-s", "-p:D:\\OUT"},
       "d/OUT",
       false,
       true,
       3000},
      {'K', "copies", {"K*.DAT", "K*.TXT", "-c", "-j", "-p:D:\\COPY"}, "d/COPY", true, false, 3000},
  };
  return all;
}

std::string source_name(char letter, int index) {
  char name[32];
  std::snprintf(name, sizeof name, "%c%04d.%s", letter, index, index % 2 ? "TXT" : "DAT");
  return name;
}

// Contents are unique and of many sizes, so that a kill can land inside a copy.
std::string content_of(char letter, int index) {
  std::string text = "file " + source_name(letter, index) + "\n";
  text.append(static_cast<std::size_t>((index * 397) % 16384), static_cast<char>('a' + index % 26));
  return text;
}

struct Files {
  std::map<std::string, std::string> visible;  // relative path to content
  std::vector<std::string> hidden;             // dot-named leftovers
};

Files files_of(const Tree& tree) {
  Files result;
  for (const auto& [path, content] : tree.snapshot()) {
    if (content == "<dir>") continue;
    std::string name = path.substr(path.rfind('/') + 1);
    if (name.front() == '.') {
      result.hidden.push_back(path);
    } else {
      result.visible[path] = content;
    }
  }
  return result;
}

// One fresh tree of 1,000 files and the four commands run over it.
class Scenario {
 public:
  Scenario() {
    tree_.directory("c/ARCHIVE");
    tree_.directory("d/OUT");
    tree_.directory("d/COPY");
    for (const Group& group : groups()) {
      for (int i = 0; i < filesPerGroup; ++i) {
        std::string content = content_of(group.letter, i);
        tree_.file("c/data/" + source_name(group.letter, i), content);
        origin_[content] = group.letter;
      }
    }
  }

  // Every original content is in a visible file, and every visible file holds
  // a whole original content; renames never make a second copy, and a copy
  // never takes its source away.
  void expect_nothing_lost(const std::string& when) {
    SCOPED_TRACE(when);
    Files now = files_of(tree_);
    std::map<std::string, int> seen;
    for (const auto& [path, content] : now.visible) {
      if (origin_.count(content) == 0) {
        ADD_FAILURE() << path << " holds no whole original content (" << content.size()
                      << " bytes)";
        continue;
      }
      ++seen[content];
    }
    for (const Group& group : groups()) {
      for (int i = 0; i < filesPerGroup; ++i) {
        std::string content = content_of(group.letter, i);
        int copies = seen[content];
        EXPECT_GE(copies, 1) << "lost: " << source_name(group.letter, i);
        if (!group.sourceRemains && !group.duplicatesAllowed) {
          EXPECT_LE(copies, 1) << "renamed twice: " << source_name(group.letter, i);
        }
        if (group.sourceRemains) {
          EXPECT_EQ(tree_.read("c/data/" + source_name(group.letter, i)), content);
        }
      }
    }
  }

  // After the finishing run: each content sits in its group's destination
  // directory, and the sources are gone unless the command copies.
  void expect_job_done(const Group& group) {
    SCOPED_TRACE(group.description);
    Files now = files_of(tree_);
    std::string prefix = std::string(group.destinationDir) + "/";
    std::set<std::string> arrived;
    for (const auto& [path, content] : now.visible) {
      if (path.compare(0, prefix.size(), prefix) == 0 && origin_.count(content) &&
          origin_[content] == group.letter)
        arrived.insert(content);
    }
    EXPECT_EQ(arrived.size(), static_cast<std::size_t>(filesPerGroup));
    for (int i = 0; i < filesPerGroup; ++i) {
      EXPECT_EQ(tree_.exists("c/data/" + source_name(group.letter, i)), group.sourceRemains)
          << source_name(group.letter, i);
    }
  }

  // Runs the group's command, killed after a random delay, until one run ends
  // on its own or the kills run out; then once more without a kill.
  void run_with_kills(const Group& group, std::mt19937& random) {
    std::uniform_real_distribution<double> exponent(0.0, std::log(group.longestDelayMs));
    for (int attempt = 0; attempt < maxKillsPerCommand; ++attempt) {
      auto delay = static_cast<long>(std::exp(exponent(random)));
      RunSpec spec{.args = group.args, .cwd = "c/data"};
      spec.timeout = std::chrono::milliseconds(delay);
      RunResult r = tree_.run(spec);
      bool killed = r.status == 128 + SIGKILL;
      if (killed) ++kills_;
      expect_nothing_lost(std::string(group.description) + ", killed after " +
                          std::to_string(delay) + " ms");
      if (!killed) break;
    }
    RunResult last = tree_.run({.args = group.args, .cwd = "c/data"});
    EXPECT_EQ(last.status, 0) << last.out;
    EXPECT_FALSE(last.timedOut);
    expect_nothing_lost(std::string(group.description) + ", after the finishing run");
    expect_job_done(group);
  }

  int kills() const { return kills_; }
  std::size_t hidden_leftovers() const { return files_of(tree_).hidden.size(); }

 private:
  Tree tree_;
  std::map<std::string, char> origin_;  // content to its group
  int kills_ = 0;
};

TEST(KillAtAnyMoment, LosesNoFileAndLeavesNoPartialCopyInView) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  std::mt19937 random(20261222);
  int kills = 0;
  std::size_t hidden = 0;
  for (int round = 0; round < rounds(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    Scenario scenario;
    for (const Group& group : groups()) scenario.run_with_kills(group, random);
    kills += scenario.kills();
    hidden += scenario.hidden_leftovers();
  }
  EXPECT_GT(kills, 0) << "no run was killed before it ended";
  ::testing::Test::RecordProperty("kills", kills);
  ::testing::Test::RecordProperty("hiddenLeftovers", static_cast<int>(hidden));
  std::cout << "[ figures  ] " << rounds() << " x " << groups().size() * filesPerGroup << " files, "
            << kills << " kills, " << hidden << " hidden temporary files left\n";
}

}  // namespace
}  // namespace e2e
