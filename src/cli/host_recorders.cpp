#include "cli/host_recorders.h"

#include <optional>
#include <string>

#include "cli/cli.h"
#include "cli/file_date.h"
#include "cli/progress.h"
#include "cli/strict_status.h"
#include "files/free_watcher.h"
#include "files/mkdir_watcher.h"
#include "files/once_watcher.h"
#include "files/verify_watcher.h"
#include "journal/journal_writer.h"
#include "journal/undo.h"
#include "preview/preview_report.h"

namespace cli {

namespace {

constexpr int journalFailedStatus = 1;
constexpr int refusedStatus = 1;

constexpr std::string_view freeNeedsValues =
    "--free takes the free value of a template's S or L: use -f with S or L";

}  // namespace

// Whether an entry holds a DOS path, by a look at the host's folder itself;
// in a preview (whose overlay no other run writes to) by the overlay's view.
files::FreeWatcher::TakenNow HostRecorders::taken_now(platform::DosServices& dos) {
  if (&dos == &previewServices_)
    return [&dos](const std::string& path) { return platform::taken(dos, path); };
  return [this, &dos](const std::string& path) {
    std::optional<std::string> hostPath = dos.host_path(path);
    return hostPath && files_.taken(files_.place(*hostPath));
  };
}

// The run, each transfer told to `watcher`, and through the watchers of
// --progress, --verify=content (never in a preview: its copies are not on
// disk), --once, --mkdir and --free. The progress sits next to `watcher`, so
// that it sees every found file and every transfer the others carry out; the
// folders are made once the journal and --once have passed a found file by,
// before --free chooses its name.
int HostRecorders::watched(CommandLine& line, platform::DosServices& dos, platform::Output& out,
                           files::TransferWatcher* watcher) {
  const LongOptions& options = line.longOptions;
  std::optional<ProgressWatcher> progress;
  if (options.progress && terminal_) watcher = &progress.emplace(*terminal_, host_, dos, watcher);
  std::optional<FileDateWatcher> fileDate;
  if (options.date && options.date->kind == naming::DateKind::Modified)
    watcher = &fileDate.emplace(line.plan, host_, options.utc, watcher);
  std::optional<files::VerifyWatcher> verify;
  if (options.verifyContent && !options.preview) watcher = &verify.emplace(watcher);
  std::optional<files::OnceWatcher> once;
  if (options.once) watcher = &once.emplace(dos, watcher);
  std::optional<files::MkdirWatcher> folders;
  if (options.makeFolders) watcher = &folders.emplace(watcher);
  std::optional<files::FreeWatcher> free;
  if (options.free) watcher = &free.emplace(watcher, taken_now(dos));
  return process(line, dos, out, watcher);
}

// The run's one date when --date or --utc names it: the names follow it.
void HostRecorders::take_run_date(CommandLine& line) {
  const LongOptions& options = line.longOptions;
  naming::DateKind kind = options.date ? options.date->kind : naming::DateKind::Today;
  if (kind == naming::DateKind::Modified) return;
  platform::DosDate date = options.date ? options.date->fixed : platform::DosDate{};
  if (kind != naming::DateKind::Fixed) {
    platform::HostDate local = host_.local_date();
    date = options.utc ? naming::utc_date_at(host_.now_stamp())
                       : platform::DosDate{local.year, local.month, local.day, local.dayOfYear};
  }
  if (kind == naming::DateKind::Yesterday) date = naming::previous_day(date);
  naming::take_date(line.plan, naming::date_fields_from(date));
}

int HostRecorders::run(CommandLine& line, platform::DosServices& dos, platform::Output& out) {
  if (line.longOptions.free && !files::template_has_free_values(line.options, line.plan)) {
    show_usage(out, std::string(freeNeedsValues), Help::No);
    return refusedStatus;
  }
  if (line.longOptions.date || line.longOptions.utc) take_run_date(line);
  int status = run_recorded(line, dos, out);
  if (!line.longOptions.strictStatus || !router_) return status;
  return strict_status(status, router_->tally(), line.options.fileSpecs.size());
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
  journal::OpenJournal journal = journal::open_journal(files_, *options.journal, out);
  if (!journal.file) return journalFailedStatus;
  journal::JournalWatcher watcher(journal, *options.journal, dos, out);
  int status = watched(line, dos, out, &watcher);
  return status == 0 && watcher.failed() ? journalFailedStatus : status;
}

}  // namespace cli
