#include "journal/journal_writer.h"

#include "journal/journal_record.h"

namespace journal {

namespace {

constexpr std::string_view notAJournal =
    "%s is not a journal (its first line is no journal header): nothing was changed.\n";
constexpr std::string_view cannotRead = "The journal %s cannot be read: nothing was changed.\n";
constexpr std::string_view cannotOpen = "The journal %s cannot be opened: nothing was changed.\n";
constexpr std::string_view cannotWrite =
    "The journal %s cannot be written: no further file is transferred.\n";

std::string_view first_line(std::string_view text) { return text.substr(0, text.find('\n')); }

std::string host_path_of(platform::DosServices& dos, const std::string& path) {
  return dos.host_path(path).value_or(std::string());
}

}  // namespace

std::string_view method_name(files::TransferMethod method) {
  switch (method) {
    case files::TransferMethod::Rename:
      return "rename";
    case files::TransferMethod::Copy:
      return "copy";
    case files::TransferMethod::Move:
      break;
  }
  return "move";
}

std::unique_ptr<platform::AppendFile> open_journal(platform::HostFiles& files,
                                                   const std::string& path, platform::Output& out) {
  std::string text;
  platform::HostPlace place = files.place(path);
  bool exists = files.taken(place);
  if (exists && files.read(place, text) != 0) {
    out.write(platform::fill(cannotRead, {path}));
    return nullptr;
  }
  if (!text.empty() && !is_header(first_line(text))) {
    out.write(platform::fill(notAJournal, {path}));
    return nullptr;
  }
  auto file = files.open_append(place);
  if (!file) {
    out.write(platform::fill(cannotOpen, {path}));
    return nullptr;
  }
  std::string start = text.empty() ? header_line() : text.ends_with('\n') ? "" : "\n";
  if (!start.empty() && file->append(start) != 0) {
    out.write(platform::fill(cannotOpen, {path}));
    return nullptr;
  }
  return file;
}

bool JournalWatcher::write(const std::string& line) {
  if (failed_) return false;
  if (file_.append(line) == 0) return true;
  failed_ = true;
  out_.write(platform::fill(cannotWrite, {path_}));
  return false;
}

bool JournalWatcher::starting(const files::Transfer& transfer) {
  if (failed_) return false;
  Record record;
  record.kind = RecordKind::Begin;
  record.method = method_name(transfer.method);
  record.from = host_path_of(dos_, transfer.source);
  record.to = host_path_of(dos_, transfer.destination);
  record.dosFrom = transfer.source;
  record.dosTo = transfer.destination;
  begun_ = record;
  return write(encode(record));
}

void JournalWatcher::finished(const files::Transfer& transfer, files::TransferEnd end) {
  Record record;
  record.kind = RecordKind::End;
  // A rename that crossed file systems was carried out as a move.
  record.method = method_name(transfer.method);
  // The names as they stood before the transfer: the source's may be gone.
  record.from = begun_.from;
  record.to = begun_.to;
  record.contentVerified = contentVerified_ && transfer.method != files::TransferMethod::Rename;
  record.outcome = end == files::TransferEnd::Done      ? Outcome::Done
                   : end == files::TransferEnd::NotMade ? Outcome::NotMade
                                                        : Outcome::SourceKept;
  platform::FileFacts made;
  if (dos_.file_facts(transfer.destination, made) != 0) made.isFile = false;
  if (record.outcome != Outcome::NotMade) {
    if (!made.isFile || host_path_of(dos_, transfer.destination) != record.to)
      record.outcome = Outcome::NotMade;
    record.size = static_cast<std::uint64_t>(made.size);
    record.modified = made.modifiedTime;
    record.identity = made.identity;
  }
  write(encode(record));
}

}  // namespace journal
