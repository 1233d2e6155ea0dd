// A preview beside the run it shows, measured in the same process on the real
// host: moves of a few hundred files out of a folder of many names to another
// drive, with the project's own interpreter carried out in-process for the
// run (its fastest) and inside the overlay for the preview. The run ends with
// the ratio preview / run, which must stay a small number however large the
// folder: the overlay marks only the folders its copies change.
//
//   build/preview_bench [--benchmark_repetitions=3]
//   VORNIKAT_BENCH_NAMES=200000 VORNIKAT_BENCH_MOVES=1000 build/preview_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "cli/cli.h"
#include "cli/host_recorders.h"
#include "interpreter/interpreter.h"
#include "platform/console/output.h"
#include "platform/host_dos/host_dos.h"
#include "platform/posix/posix_host.h"

namespace {

using bench::from_environment;
using bench::RatioReporter;

namespace fs = std::filesystem;

const int folderNames = from_environment("VORNIKAT_BENCH_NAMES", 20000);
const int movedFiles = from_environment("VORNIKAT_BENCH_MOVES", 200);

std::string numbered(const char* prefix, int n, const char* extension) {
  std::string digits = std::to_string(n);
  return prefix + std::string(7 - digits.size(), '0') + digits + "." + extension;
}

void create_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
  if (fd < 0) return;
  if (::write(fd, "data\n", 5) != 5) std::perror(path.c_str());
  ::close(fd);
}

// Drive C holds BIG, a folder of many names among which the files to move;
// drive D the folder they move to. The program is started in BIG.
struct BenchTree {
  std::string root;

  BenchTree() {
    char pattern[] = "/tmp/preview-bench-XXXXXX";
    root = ::mkdtemp(pattern);
    fs::create_directories(root + "/c/BIG");
    fs::create_directories(root + "/d/OUT");
    for (int n = 0; n < folderNames; ++n) create_file(root + "/c/BIG/" + numbered("F", n, "DAT"));
    put_back_moved();
    create_file(root + "/c/command.com");
    ::setenv("VORNIKAT_DRIVE_C", (root + "/c").c_str(), 1);
    ::setenv("VORNIKAT_DRIVE_D", (root + "/d").c_str(), 1);
    ::setenv("COMSPEC", (root + "/c/command.com").c_str(), 1);
    fs::permissions(root + "/c/command.com", fs::perms::owner_all);
    fs::current_path(root + "/c/BIG");
  }
  ~BenchTree() {
    fs::current_path("/");
    fs::remove_all(root);
  }
  // The moved files back at their names, the folder they went to empty.
  void put_back_moved() const {
    for (const auto& entry : fs::directory_iterator(root + "/d/OUT")) fs::remove(entry.path());
    for (int n = 0; n < movedFiles; ++n) create_file(root + "/c/BIG/" + numbered("M", n, "DAT"));
  }
};

BenchTree* benchTree = nullptr;

const std::vector<std::string> moveArgs = {"M*.DAT", "-s", "-p:D:\\OUT"};

void Run(benchmark::State& state) {
  for (auto _ : state) {
    platform::PosixHost host(benchTree->root + "/c/vornikat");
    platform::StringOutput out;
    platform::HostDos dos(host, out);
    // The interpreter COMSPEC names is carried out as the project's own.
    auto fingerprint = host.file_fingerprint(benchTree->root + "/c/command.com");
    if (fingerprint) dos.carry_out_in_process({*fingerprint, interpreter::run});
    int status = cli::run(cli::Services{dos, nullptr}, out, moveArgs);
    state.PauseTiming();
    if (status != 0 || fs::is_empty(benchTree->root + "/d/OUT")) state.SkipWithError("no move");
    benchTree->put_back_moved();
    state.ResumeTiming();
  }
}

void Preview(benchmark::State& state) {
  std::vector<std::string> args = moveArgs;
  args.push_back("--preview");
  for (auto _ : state) {
    platform::PosixHost host(benchTree->root + "/c/vornikat");
    platform::StringOutput out;
    platform::HostDos dos(host, out);
    cli::HostRecorders recorders(host, out, nullptr, nullptr);
    int status = cli::run(cli::Services{dos, &recorders}, out, args);
    if (status != 0 || out.text().find("Would move") == std::string::npos)
      state.SkipWithError("no preview");
  }
}

BENCHMARK(Run)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Preview)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BenchTree tree;
  benchTree = &tree;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto run = reporter.times.find("Run");
  auto preview = reporter.times.find("Preview");
  if (run != reporter.times.end() && preview != reporter.times.end())
    std::printf(
        "\n%d moves out of a folder of %d names: run %.1f ms, preview %.1f ms, "
        "preview / run %.2f\n",
        movedFiles, folderNames + movedFiles, run->second, preview->second,
        preview->second / run->second);
  benchmark::Shutdown();
  return 0;
}
