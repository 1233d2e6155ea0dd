#include "cli/host_recorders.h"

#include "journal/journal_writer.h"
#include "journal/undo.h"
#include "preview/preview_report.h"

namespace cli {

namespace {

constexpr int journalFailedStatus = 1;

}  // namespace

int HostRecorders::run(CommandLine& line, platform::DosServices& dos, platform::Output& out) {
  const LongOptions& options = line.longOptions;
  if (options.undo) return journal::undo(files_, out, *options.undo);
  if (options.preview) {
    preview::PreviewReport report(out);
    return process(line, previewServices_, out, &report);
  }
  journal::OpenJournal journal = journal::open_journal(files_, *options.journal, out);
  if (!journal.file) return journalFailedStatus;
  journal::JournalWatcher watcher(journal, *options.journal, dos, out);
  int status = process(line, dos, out, &watcher);
  return status == 0 && watcher.failed() ? journalFailedStatus : status;
}

}  // namespace cli
