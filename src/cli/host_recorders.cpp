#include "cli/host_recorders.h"

#include "cli/strict_status.h"
#include "files/once_watcher.h"
#include "journal/journal_writer.h"
#include "journal/undo.h"
#include "preview/preview_report.h"

namespace cli {

namespace {

constexpr int journalFailedStatus = 1;

// The run, each transfer told to `watcher`, and with --once through a
// watcher that has the walk pass over what the run made.
int watched(CommandLine& line, platform::DosServices& dos, platform::Output& out,
            files::TransferWatcher* watcher) {
  if (!line.longOptions.once) return process(line, dos, out, watcher);
  files::OnceWatcher once(dos, watcher);
  return process(line, dos, out, &once);
}

}  // namespace

int HostRecorders::run(CommandLine& line, platform::DosServices& dos, platform::Output& out) {
  int status = run_recorded(line, dos, out);
  if (!line.longOptions.strictStatus) return status;
  return strict_status(status, router_.tally(), line.options.fileSpecs.size());
}

int HostRecorders::run_recorded(CommandLine& line, platform::DosServices& dos,
                                platform::Output& out) {
  const LongOptions& options = line.longOptions;
  if (options.undo) return journal::undo(files_, out, *options.undo);
  if (options.preview) {
    preview::PreviewReport report(out);
    return watched(line, previewServices_, out, &report);
  }
  if (!options.journal) return watched(line, dos, out, nullptr);
  auto file = journal::open_journal(files_, *options.journal, out);
  if (!file) return journalFailedStatus;
  journal::JournalWatcher watcher(*file, *options.journal, dos, out);
  int status = watched(line, dos, out, &watcher);
  return status == 0 && watcher.failed() ? journalFailedStatus : status;
}

}  // namespace cli
