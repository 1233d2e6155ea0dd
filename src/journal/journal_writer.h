#pragma once

#include <memory>
#include <string>

#include "files/files.h"
#include "journal/journal_record.h"
#include "platform/console/output.h"
#include "platform/dos/dos.h"
#include "platform/host_dos/host_files.h"

namespace journal {

// A journal open for appending, and the file it is.
struct OpenJournal {
  std::unique_ptr<platform::AppendFile> file;
  platform::HostStat facts;
};

// Opens the journal at a host path for a run to append to: a missing or
// empty file gets the header line, an existing one must be a journal (its
// last line, if cut off, is ended so that new records start on their own
// line). No file, after one message saying why, when it cannot be used.
OpenJournal open_journal(platform::HostFiles& files, const std::string& path,
                         platform::Output& out);

// An id for one run's records that no other run shares.
std::string new_run_id();

// Appends a Begin record, on stable storage, before each transfer starts
// (with the source's facts), a move's Copied record once its copy is made and
// checked (with the copy's facts), before the source goes, and the End record
// after the transfer's last check. Once a record cannot be
// written no further transfer is started.
class JournalWatcher : public files::TransferWatcher {
 public:
  JournalWatcher(OpenJournal& journal, std::string path, platform::DosServices& dos,
                 platform::Output& out)
      : file_(*journal.file),
        own_(journal.facts),
        path_(std::move(path)),
        dos_(dos),
        out_(out),
        run_(new_run_id()) {}

  // The journal itself, found among the files: it stays where it is.
  bool takes_over(files::FileJob& job, const files::SourceFile& file,
                  const std::string& sourcePath) override;
  bool starting(const files::Transfer& transfer) override;
  void finished(const files::Transfer& transfer, files::TransferEnd end) override;
  // A Folder record, so that the undo can remove the folder again.
  void made_folder(files::FileJob& job, const std::string& folder) override;
  int check_copy(files::FileJob& job, files::Transfer& transfer) override;
  bool failed() const { return failed_; }

 private:
  bool write(const std::string& line);

  platform::AppendFile& file_;
  platform::HostStat own_;
  std::string path_;
  platform::DosServices& dos_;
  platform::Output& out_;
  bool failed_ = false;
  std::string run_;
  std::uint64_t sequence_ = 0;
  Record begun_;
};

// A file's facts into a record.
void take_facts(Record& record, const platform::FileFacts& facts);

// The method's name in a record.
std::string_view method_name(files::TransferMethod method);

}  // namespace journal
