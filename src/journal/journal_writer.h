#pragma once

#include <memory>
#include <string>

#include "files/files.h"
#include "journal/journal_record.h"
#include "platform/console/output.h"
#include "platform/dos/dos.h"
#include "platform/host_dos/host_files.h"

namespace journal {

// Opens the journal at a host path for a run to append to: a missing or
// empty file gets the header line, an existing one must be a journal (its
// last line, if cut off, is ended so that new records start on their own
// line). Nothing, after one message, when it cannot be used.
std::unique_ptr<platform::AppendFile> open_journal(platform::HostFiles& files,
                                                   const std::string& path, platform::Output& out);

// Appends a Begin record, on stable storage, before each transfer starts and
// its End record after the transfer's last check. Once a record cannot be
// written no further transfer is started.
class JournalWatcher : public files::TransferWatcher {
 public:
  JournalWatcher(platform::AppendFile& file, std::string path, platform::DosServices& dos,
                 platform::Output& out)
      : file_(file), path_(std::move(path)), dos_(dos), out_(out) {}

  bool starting(const files::Transfer& transfer) override;
  void finished(const files::Transfer& transfer, files::TransferEnd end) override;
  bool failed() const { return failed_; }
  // Each copy's and move's End record then says that its bytes were compared.
  void record_content_verified() { contentVerified_ = true; }

 private:
  bool write(const std::string& line);

  platform::AppendFile& file_;
  std::string path_;
  platform::DosServices& dos_;
  platform::Output& out_;
  bool failed_ = false;
  bool contentVerified_ = false;
  Record begun_;
};

// The method's name in a record.
std::string_view method_name(files::TransferMethod method);

}  // namespace journal
