// Peak memory of a journaled run beside the same run without a journal,
// with a large journal already holding many records, and of an undo of that
// journal: each measured in a child process of its own (its maximum resident
// set), side by side in one run, with their ratios. The undo streams the
// journal, so its row also shows the bound it keeps within whatever the
// journal's size.
//
//   build/journal_memory_bench                      # a 200 MB journal
//   VORNIKAT_BENCH_JOURNAL_MB=20 build/journal_memory_bench
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "cli/cli.h"
#include "cli/host_recorders.h"
#include "journal/journal_record.h"
#include "platform/console/output.h"
#include "platform/host_dos/host_dos.h"
#include "platform/posix/posix_host.h"

namespace {

using bench::from_environment;

namespace fs = std::filesystem;

// A journal of `megabytes` of transfers that made nothing, so that an undo
// reads every record and changes no file.
void write_journal(const std::string& path, std::size_t megabytes) {
  journal::Record end;
  end.kind = journal::RecordKind::End;
  end.run = "0123456789abcdef";
  end.method = "rename";
  end.outcome = journal::Outcome::NotMade;
  end.from = "/nowhere/FROM.DAT";
  end.to = "/nowhere/TO.DAT";
  journal::Record begin = end;
  begin.kind = journal::RecordKind::Begin;
  std::ofstream out(path, std::ios::binary);
  out << journal::header_line();
  std::size_t written = 0;
  for (std::uint64_t n = 1; written < megabytes << 20; ++n) {
    begin.sequence = end.sequence = n;
    std::string lines = journal::encode(begin) + journal::encode(end);
    out << lines;
    written += lines.size();
  }
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

// The peak resident memory, in kilobytes, of one run in a child process.
long peak_kilobytes(const std::vector<std::string>& args) {
  pid_t child = fork();
  if (child == 0) {
    platform::PosixHost host("/nonexistent/vornikat");
    platform::StringOutput out;
    platform::HostDos dos(host, out);
    cli::HostRecorders recorders(host, out, nullptr, nullptr);
    _exit(cli::run(cli::Services{dos, &recorders}, out, args));
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return -1;
  return usage.ru_maxrss;
}

constexpr long undoBoundKilobytes = 64 * 1024;

// One row; a bound of 0 is none.
void print_row(const char* name, long peak, long plain, long bound) {
  double ratio = static_cast<double>(peak) / static_cast<double>(plain);
  if (bound == 0) {
    std::printf("%-28s %10ld %8.2f %10s %8s\n", name, peak, ratio, "-", "-");
    return;
  }
  std::printf("%-28s %10ld %8.2f %10ld %8s\n", name, peak, ratio, bound,
              peak >= 0 && peak < bound ? "yes" : "NO");
}

}  // namespace

int main() {
  const std::size_t megabytes =
      static_cast<std::size_t>(from_environment("VORNIKAT_BENCH_JOURNAL_MB", 200));
  char pattern[] = "/tmp/journal-memory-bench-XXXXXX";
  std::string root = ::mkdtemp(pattern);
  fs::create_directories(root + "/c");
  ::setenv("VORNIKAT_DRIVE_C", (root + "/c").c_str(), 1);
  fs::current_path(root + "/c");
  const std::string journalPath = root + "/run.jsonl";
  write_journal(journalPath, megabytes);
  std::ofstream(root + "/c/A.DAT") << "a";
  std::ofstream(root + "/c/B.DAT") << "b";

  long plain = peak_kilobytes({"A.DAT", "-s"});
  long journaled = peak_kilobytes({"B.DAT", "-s", "--journal=" + journalPath});
  long undone = peak_kilobytes({"--undo=" + journalPath});
  std::printf("journal of %zu MB\n", megabytes);
  std::printf("%-28s %10s %8s %10s %8s\n", "run", "peak KB", "x plain", "bound KB", "within");
  print_row("a run, no journal", plain, plain, 0);
  print_row("the same run, journaled", journaled, plain, 0);
  print_row("an undo of the journal", undone, plain, undoBoundKilobytes);
  fs::current_path("/");
  fs::remove_all(root);
  return 0;
}
