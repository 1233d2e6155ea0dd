// Large runs: every file of a big directory renamed in one run (with -j and
// with a template, since -s and -d run out of names after 1,000 and 702 files
// of one spec), ten specs over big directories, and -s into a directory that
// already holds many others. Nothing is lost or renamed twice. The size is
// 10,000 files unless VORNIKAT_LOAD_FILES says otherwise; the peak memory of
// each run is printed, for the record, when GNU time is installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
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

constexpr const char* posixOnly = "measures the program on POSIX trees with drive variables";

int load_files() {
  const char* text = std::getenv("VORNIKAT_LOAD_FILES");
  int n = text ? std::atoi(text) : 0;
  return n >= 100 ? n : 10000;
}

std::string numbered(const char* format, int n) {
  char text[32];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

// Content of each file: its own name, so that every file can be traced.
void make_files(const Tree& tree, const std::string& dir, const char* format, int count) {
  for (int i = 0; i < count; ++i) {
    std::string name = numbered(format, i);
    tree.file(dir + "/" + name, name + "\n");
  }
}

// Host name to content of every file in a directory.
std::map<std::string, std::string> contents_of(const Tree& tree, const std::string& dir) {
  std::map<std::string, std::string> result;
  for (const std::string& name : tree.list(dir)) result[name] = tree.read(dir + "/" + name);
  return result;
}

constexpr const char* gnuTime = "/usr/bin/time";

// Runs the program through GNU time, when it is installed, to learn its peak
// memory and its time: a child started straight from this process would be
// charged with this process's own peak. Printed only, never judged.
RunResult measured_run(const Tree& tree, RunSpec spec, const std::string& what, int files) {
  spec.timeout = std::chrono::minutes(10);
  bool measure = access(gnuTime, X_OK) == 0;
  if (measure) {
    spec.args.insert(spec.args.begin(),
                     {"-f", "%M KiB peak RSS, %e s", "-o", tree.path("usage"), spec.binary});
    spec.binary = gnuTime;
  }
  RunResult r = tree.run(spec);
  std::string usage = measure ? tree.read("usage") : "not measured (no GNU time)\n";
  std::cout << "[ figures  ] " << what << ": " << files << " files, " << usage;
  ::testing::Test::RecordProperty(what, usage.substr(0, usage.find('\n')));
  return r;
}

// Every file of `dir` holds the content of one original, each original once,
// and `renamed` tells each new name from its original's.
template <typename Rename>
void expect_each_renamed_once(const Tree& tree, const std::string& dir, const char* format,
                              int count, Rename renamed) {
  auto now = contents_of(tree, dir);
  EXPECT_EQ(now.size(), static_cast<std::size_t>(count));
  std::set<std::string> seen;
  for (const auto& [name, content] : now) {
    std::string original = content.substr(0, content.size() - 1);
    EXPECT_TRUE(seen.insert(original).second) << "twice: " << original;
    EXPECT_EQ(name, renamed(original)) << original;
  }
  for (int i = 0; i < count; ++i) EXPECT_EQ(seen.count(numbered(format, i)), 1u);
}

TEST(Load, RenamesABigDirectoryWithTheJulianMode) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  const int n = load_files();
  Tree tree;
  make_files(tree, "c/big", "F%07d.DAT", n);
  RunResult r =
      measured_run(tree, {.args = {"*.DAT", "-j"}, .cwd = "c/big"}, "one directory, -j", n);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  // Every name gets the one day of the year of the run as its extension.
  auto now = contents_of(tree, "c/big");
  ASSERT_FALSE(now.empty());
  std::string dayOfYear = now.begin()->first.substr(now.begin()->first.find('.'));
  expect_each_renamed_once(tree, "c/big", "F%07d.DAT", n, [&](const std::string& original) {
    return original.substr(0, original.find('.')) + dayOfYear;
  });
}

TEST(Load, RenamesABigDirectoryWithATemplate) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  const int n = load_files();
  Tree tree;
  make_files(tree, "c/big", "F%07d.DAT", n);
  RunResult r =
      measured_run(tree, {.args = {"*.DAT", "-f:S.E"}, .cwd = "c/big"}, "one directory, -f:S.E", n);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  // The search walks the names in ascending order, so F0000042.DAT is the 43rd.
  expect_each_renamed_once(tree, "c/big", "F%07d.DAT", n, [](const std::string& original) {
    return numbered("%03d.DAT", std::atoi(original.c_str() + 1));
  });
}

TEST(Load, RunsTenSpecsOverBigDirectories) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  const int perSpec = load_files() / 10;
  Tree tree;
  std::vector<std::string> args;
  for (int spec = 0; spec < 10; ++spec) {
    std::string dir = "D" + std::to_string(spec);
    make_files(tree, "c/" + dir, ("G%07d." + dir).c_str(), perSpec);
    args.push_back(dir + "\\*.*");
  }
  args.insert(args.end(), {"-f:S.E", "-p:\\OUT"});
  tree.directory("c/OUT");

  auto t0 = std::chrono::steady_clock::now();
  RunResult r = measured_run(tree, {.args = args}, "ten specs, -f:S.E", 10 * perSpec);
  std::cout << "run ms "
            << std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - t0)
                   .count()
            << "\n";
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  // Each spec restarts the counter; the extensions keep the specs apart.
  auto now = contents_of(tree, "c/OUT");
  EXPECT_EQ(now.size(), static_cast<std::size_t>(10 * perSpec));
  for (int spec = 0; spec < 10; ++spec) {
    std::string extension = ".D" + std::to_string(spec);
    EXPECT_EQ(tree.list("c/D" + std::to_string(spec)).size(), 0u);
    for (int i = 0; i < perSpec; ++i) {
      EXPECT_EQ(now[numbered("%03d", i) + extension], numbered("G%07d", i) + extension + "\n");
    }
  }
}

TEST(Load, NumbersIntoACrowdedDirectory) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  const int crowd = load_files();
  Tree tree;
  make_files(tree, "c/crowd", "O%07d.TXT", crowd);
  make_files(tree, "c/in", "N%04d.DAT", 1000);
  RunResult r = measured_run(tree, {.args = {"*.DAT", "-s", "-p:\\CROWD"}, .cwd = "c/in"},
                             "-s into a crowded directory", crowd + 1000);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(tree.list("c/in").size(), 0u);
  auto now = contents_of(tree, "c/crowd");
  EXPECT_EQ(now.size(), static_cast<std::size_t>(crowd + 1000));
  for (int i = 0; i < 1000; ++i) {
    std::string original = numbered("N%04d.DAT", i);
    EXPECT_EQ(now[original.substr(0, 5) + numbered(".%03d", i)], original + "\n");
  }
  for (int i = 0; i < crowd; i += 97) {
    std::string name = numbered("O%07d.TXT", i);
    EXPECT_EQ(now[name], name + "\n");
  }
}

}  // namespace
}  // namespace e2e
