// The cost of one existence test through the DOS layer on the real host, in
// directories of 100, 10,000 and 100,000 entries, each beside a plain stat(2)
// of the same names measured in the same run. Names that exist and names that
// do not are timed apart. The run ends with a table of the times per test and
// their ratios: the layer's cost must not grow with the directory's size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/console/output.h"
#include "platform/dos/dos.h"
#include "platform/host_dos/host_dos.h"
#include "platform/posix/posix_host.h"

namespace {

using bench::RatioReporter;

constexpr int directorySizes[] = {100, 10000, 100000};
// How many different names each benchmark cycles through, spread evenly over
// the directory so that no size profits from a smaller working set.
constexpr int probedNames = 1000;
// Each first look lists the whole directory: a few are enough.
constexpr int firstLookRuns = 5;

std::string file_name(int n, const char* extension) {
  std::string digits = std::to_string(n);
  return "F" + std::string(7 - digits.size(), '0') + digits + "." + extension;
}

std::string directory_name(int entries) { return "D" + std::to_string(entries); }

void create_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
  if (fd >= 0) ::close(fd);
}

// A temporary tree mapped as drive C, with one directory per size, filled once.
struct BenchTree {
  std::string root;
  std::string oldCwd;

  BenchTree() {
    char pattern[] = "/tmp/dos-exists-bench-XXXXXX";
    root = ::mkdtemp(pattern);
    oldCwd = std::filesystem::current_path().string();
    ::setenv("VORNIKAT_DRIVE_C", root.c_str(), 1);
    for (int entries : directorySizes) {
      std::string dir = root + "/" + directory_name(entries);
      ::mkdir(dir.c_str(), 0755);
      for (int n = 0; n < entries; ++n) create_file(dir + "/" + file_name(n, "DAT"));
    }
    // Let the directories' stamps age past the clock's tick, as they would
    // have before a real run: the benchmarks then time the steady state.
    ::usleep(100000);
  }
  ~BenchTree() {
    if (::chdir(oldCwd.c_str()) != 0) std::perror("chdir");
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
};

BenchTree* benchTree = nullptr;

enum class Probe { Present, Missing };

// The names probed in a directory of `entries`: files it holds, or names it
// does not hold (the same numbers with another extension), as a naming
// search for a free name mostly meets.
std::vector<std::string> probe_names(int entries, Probe probe) {
  int count = entries < probedNames ? entries : probedNames;
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    int n = static_cast<int>(static_cast<long long>(i) * entries / count);
    names.push_back(file_name(n, probe == Probe::Present ? "DAT" : "NEW"));
  }
  return names;
}

void enter_directory(int entries) {
  std::string dir = benchTree->root + "/" + directory_name(entries);
  if (::chdir(dir.c_str()) != 0) std::perror("chdir");
}

// Existence tests of bare names in the current directory, through the layer
// after its first look has built the directory's index.
void DosExists(benchmark::State& state, Probe probe) {
  int entries = static_cast<int>(state.range(0));
  enter_directory(entries);
  platform::PosixHost host("dos_exists_bench");
  platform::StringOutput out;
  platform::HostDos dos(host, out);
  std::string problem;
  if (dos.start(problem) != 0) {
    state.SkipWithError(problem.c_str());
    return;
  }
  auto names = probe_names(entries, probe);
  const int expected = probe == Probe::Present ? 0 : -1;
  for (const auto& name : names) {
    if (dos.exists(name) != expected) {
      state.SkipWithError("the layer's answer differs from the directory's content");
      return;
    }
  }
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dos.exists(names[next]));
    if (++next == names.size()) next = 0;
  }
}

// stat(2) of the same names, relative to the same working directory.
void PlainStat(benchmark::State& state, Probe probe) {
  int entries = static_cast<int>(state.range(0));
  enter_directory(entries);
  auto names = probe_names(entries, probe);
  std::size_t next = 0;
  struct stat info;
  for (auto _ : state) {
    benchmark::DoNotOptimize(::stat(names[next].c_str(), &info));
    if (++next == names.size()) next = 0;
  }
}

// The first existence test of a fresh layer, which lists the directory and
// builds its index: paid once per directory, and again only after a change
// that the layer did not make itself (such as the interpreter's). It grows
// with the directory by nature and is shown apart from the ratios.
void FirstLook(benchmark::State& state) {
  int entries = static_cast<int>(state.range(0));
  enter_directory(entries);
  platform::PosixHost host("dos_exists_bench");
  platform::StringOutput out;
  const std::string name = file_name(entries / 2, "DAT");
  for (auto _ : state) {
    state.PauseTiming();
    auto dos = std::make_unique<platform::HostDos>(host, out);
    state.ResumeTiming();
    if (dos->exists(name) != 0) state.SkipWithError("a file of the directory was not found");
  }
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int entries : directorySizes) b->Arg(entries);
  b->Unit(benchmark::kNanosecond);
}

BENCHMARK_CAPTURE(DosExists, present, Probe::Present)->Apply(sizes);
BENCHMARK_CAPTURE(PlainStat, present, Probe::Present)->Apply(sizes);
BENCHMARK_CAPTURE(DosExists, missing, Probe::Missing)->Apply(sizes);
BENCHMARK_CAPTURE(PlainStat, missing, Probe::Missing)->Apply(sizes);
BENCHMARK(FirstLook)->Apply(sizes)->Unit(benchmark::kMicrosecond)->Iterations(firstLookRuns);

void print_ratios(const RatioReporter& reporter) {
  std::printf("\nTime per existence test, the DOS layer beside plain stat(2) of the same names\n");
  std::printf("%-8s %9s %10s %10s %7s\n", "names", "entries", "layer ns", "stat ns", "ratio");
  for (const char* probe : {"present", "missing"}) {
    double firstRatio = 0;
    for (int entries : directorySizes) {
      std::string suffix = std::string("/") + probe + "/" + std::to_string(entries);
      auto dos = reporter.times.find("DosExists" + suffix);
      auto plain = reporter.times.find("PlainStat" + suffix);
      if (dos == reporter.times.end() || plain == reporter.times.end()) continue;
      double ratio = dos->second / plain->second;
      if (firstRatio == 0) firstRatio = ratio;
      std::printf("%-8s %9d %10.1f %10.1f %7.2f   (%.2f of the ratio at %d entries)\n", probe,
                  entries, dos->second, plain->second, ratio, ratio / firstRatio,
                  directorySizes[0]);
    }
  }
  std::printf(
      "\nThe first look at a directory (listing it and building its index), paid on first\n"
      "use and after a change the layer did not make itself\n");
  for (int entries : directorySizes) {
    auto look = reporter.times.find("FirstLook/" + std::to_string(entries) +
                                    "/iterations:" + std::to_string(firstLookRuns));
    if (look == reporter.times.end()) continue;
    std::printf("%9d entries: %10.1f us\n", entries, look->second);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BenchTree tree;
  benchTree = &tree;
  RatioReporter reporter(RatioReporter::Key::WholeName);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratios(reporter);
  benchmark::Shutdown();
  return 0;
}
