// The cost of the naming searches on the real host, each beside the same
// number of plain stat(2) calls on the same names: the -h scan (1,000
// existence tests) and naming 1,000 files of one spec with -s, both in a
// directory that already holds 100,000 other files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "naming/naming.h"
#include "platform/console/output.h"
#include "platform/dos/dos.h"
#include "platform/host_dos/host_dos.h"
#include "platform/posix/posix_host.h"
#include "settings/run_options.h"

namespace {

using bench::RatioReporter;

constexpr int otherFiles = 100000;
constexpr int namedFiles = 1000;

std::string numbered(const char* prefix, int n, std::size_t width, const char* suffix) {
  return prefix + naming::zero_padded(n, width) + suffix;
}

void create_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
  if (fd >= 0) ::close(fd);
}

// A temporary directory mapped as drive C and made current, filled once.
struct BenchTree {
  std::string root;

  BenchTree() {
    char pattern[] = "/tmp/naming-bench-XXXXXX";
    root = ::mkdtemp(pattern);
    ::setenv("VORNIKAT_DRIVE_C", root.c_str(), 1);
    if (::chdir(root.c_str()) != 0) std::perror("chdir");
    for (int n = 0; n < otherFiles; ++n) create_file(numbered("O", n, 7, ".DAT"));
    for (int n = 0; n < namedFiles; ++n) create_file(source_name(n));
    for (int n : {3, 17, 402}) create_file(numbered("FRED.", n, 3, ""));
  }
  ~BenchTree() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  static std::string source_name(int n) { return numbered("S", n, 4, ".TXT"); }
  static std::string source_base(int n) { return numbered("S", n, 4, ""); }
  std::string host_path(const std::string& name) const { return root + "/" + name; }
};

BenchTree* benchTree = nullptr;

// The naming state of one run on the real host.
struct RealRun {
  platform::PosixHost host{"naming_bench"};
  platform::StringOutput out;
  platform::HostDos dos{host, out};
  settings::RunOptions options;
  naming::NamingPlan plan;
  naming::SequenceState sequence;

  RealRun() {
    std::string problem;
    if (dos.start(problem) != 0) std::fprintf(stderr, "DOS layer: %s\n", problem.c_str());
  }
  naming::Namer namer() {
    return naming::Namer{options, plan, naming::NameMode::Sequence, sequence, dos, out};
  }
};

int stat_all(const std::vector<std::string>& paths) {
  int found = 0;
  struct stat info;
  for (const std::string& path : paths) found += ::stat(path.c_str(), &info) == 0;
  return found;
}

// The scan in a directory the DOS layer has already read, as after the walk.
void HighestScanDos(benchmark::State& state) {
  RealRun run;
  run.options.highestScan = true;
  naming::Namer namer = run.namer();
  naming::make_destination_name(namer, "FRED.DAT", "FRED", ".DAT");
  for (auto _ : state) {
    run.sequence = naming::SequenceState{};
    benchmark::DoNotOptimize(naming::make_destination_name(namer, "FRED.DAT", "FRED", ".DAT"));
  }
}

// The scan as the first look at the directory, with a freshly started layer.
void HighestScanDosFirstLook(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    RealRun run;
    run.options.highestScan = true;
    naming::Namer namer = run.namer();
    state.ResumeTiming();
    benchmark::DoNotOptimize(naming::make_destination_name(namer, "FRED.DAT", "FRED", ".DAT"));
  }
}

void HighestScanStat(benchmark::State& state) {
  std::vector<std::string> paths;
  for (int n = 0; n <= naming::lastSequenceNumber; ++n) {
    paths.push_back(benchTree->host_path(numbered("FRED.", n, 3, "")));
  }
  for (auto _ : state) benchmark::DoNotOptimize(stat_all(paths));
}

// Times the naming of each file only; the renames between, which let the
// directory change as a real run does, and the renames back are not counted.
// The layer has read the directory once beforehand, as the walk of the spec
// has done in a real run before the first file is named.
void SequenceDos(benchmark::State& state) {
  RealRun run;
  naming::Namer namer = run.namer();
  run.dos.exists(BenchTree::source_name(0));
  std::vector<std::string> destinations(namedFiles);
  for (auto _ : state) {
    run.sequence.sequenceCounter = 0;
    std::chrono::duration<double> naming{0};
    for (int n = 0; n < namedFiles; ++n) {
      std::string source = BenchTree::source_name(n);
      auto started = std::chrono::steady_clock::now();
      auto destination =
          naming::make_destination_name(namer, source, BenchTree::source_base(n), ".TXT");
      naming += std::chrono::steady_clock::now() - started;
      destinations[n] = destination.value_or("");
      if (run.dos.rename(source, destinations[n]) != 0) state.SkipWithError("rename failed");
    }
    for (int n = 0; n < namedFiles; ++n) run.dos.rename(destinations[n], BenchTree::source_name(n));
    state.SetIterationTime(naming.count());
  }
}

void SequenceStat(benchmark::State& state) {
  std::vector<std::string> paths;
  for (int n = 0; n < namedFiles; ++n) {
    paths.push_back(
        benchTree->host_path(BenchTree::source_base(n) + "." + naming::sequence_number(n)));
  }
  for (auto _ : state) benchmark::DoNotOptimize(stat_all(paths));
}

BENCHMARK(HighestScanDos)->Unit(benchmark::kMicrosecond);
BENCHMARK(HighestScanDosFirstLook)->Unit(benchmark::kMicrosecond)->Iterations(3);
BENCHMARK(HighestScanStat)->Unit(benchmark::kMicrosecond);
BENCHMARK(SequenceDos)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(20);
BENCHMARK(SequenceStat)->Unit(benchmark::kMicrosecond);

void print_ratio(const RatioReporter& reporter, const char* what, const std::string& dos,
                 const std::string& plain) {
  auto dosTime = reporter.times.find(dos);
  auto plainTime = reporter.times.find(plain);
  if (dosTime == reporter.times.end() || plainTime == reporter.times.end()) return;
  std::printf("%s: %.2f times the cost of plain stat(2)\n", what,
              dosTime->second / plainTime->second);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  BenchTree tree;
  benchTree = &tree;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratio(reporter, "-h scan, 1,000 existence tests", "HighestScanDos", "HighestScanStat");
  print_ratio(reporter, "-h scan as the first look at the directory", "HighestScanDosFirstLook",
              "HighestScanStat");
  print_ratio(reporter, "-s naming of 1,000 files beside 100,000", "SequenceDos", "SequenceStat");
  benchmark::Shutdown();
  return 0;
}
