#include "journal/journal_writer.h"

#include <cstdint>
#include <random>

#include "journal/journal_record.h"

namespace journal {

namespace {

constexpr std::string_view notAJournal =
    "%s is not a journal (its first line is no journal header): nothing was changed.\n";
constexpr std::string_view noFolder =
    "The journal %s is in a folder that does not exist or cannot be opened: nothing was "
    "changed.\n";
constexpr std::string_view notAFile =
    "The journal %s is no regular file (a folder, a device or a broken link): nothing was "
    "changed.\n";
constexpr std::string_view cannotRead = "The journal %s cannot be read: nothing was changed.\n";
constexpr std::string_view cannotOpen =
    "The journal %s cannot be opened for writing (it may not be written, or it is a link, "
    "which is never written through): nothing was changed.\n";
constexpr std::string_view cannotCreate =
    "The journal %s cannot be created in its folder: nothing was changed.\n";
constexpr std::string_view cannotStart =
    "The journal %s cannot be written (is the disk full?): nothing was changed.\n";
constexpr std::string_view cannotWrite =
    "The journal %s cannot be written: no further file is transferred.\n";

// Without a line end, find gives npos and substr returns the whole text, so a header that lost its
// line end still counts.
std::string_view first_line(std::string_view text) { return text.substr(0, text.find('\n')); }

std::string host_path_of(platform::DosServices& dos, const std::string& path) {
  return dos.host_path(path).value_or(std::string());
}

// A header line is far shorter: a longer first line is no header.
constexpr std::size_t headLength = 4096;

// Why the journal at the place cannot be appended to as it stands, or empty;
// what it must be given first when it can (a header, or a line end). Only
// its first line and its last byte are read, whatever its size.
std::string_view unusable(platform::HostFiles& files, const platform::HostPlace& place,
                          std::string& start) {
  if (!place.opened()) return noFolder;
  start = header_line();
  if (!files.taken(place)) return {};
  platform::HostStat facts;
  if (files.facts(place, facts) != 0) return notAFile;
  if (facts.size == 0) return {};
  std::string head, last;
  auto size = static_cast<std::uint64_t>(facts.size);
  if (files.read_part(place, 0, headLength, head) != 0 ||
      files.read_part(place, size - 1, 1, last) != 0)
    return cannotRead;
  bool wholeLine = head.find('\n') != std::string::npos || size <= headLength;
  if (!wholeLine || !is_header(first_line(head))) return notAJournal;
  start = last == "\n" ? "" : "\n";
  return {};
}

// Gives the journal what it must be given first. A header goes in only while
// the file is empty: of several runs that found it empty at once, one writes
// it, and the others find it there and take the file as it is then.
std::string_view started(platform::HostFiles& files, const platform::HostPlace& place,
                         platform::AppendFile& file, std::string start) {
  if (start == header_line()) {
    int written = file.append_if_empty(start);
    if (written < 0) return cannotStart;
    if (written == 0) return {};
    if (std::string_view why = unusable(files, place, start); !why.empty()) return why;
  }
  if (!start.empty() && file.append(start) != 0) return cannotStart;
  return {};
}

// A journal this run made and could give nothing goes again, only while it
// is still that file and empty (the write it was refused may have moved its
// time), so that nothing was changed indeed.
void remove_if_still_empty(platform::HostFiles& files, const platform::HostPlace& place,
                           const platform::HostStat& made) {
  platform::HostStat now;
  if (files.facts(place, now) != 0 || now.size != 0 || now.device != made.device ||
      now.identity != made.identity)
    return;
  files.remove_if_same(place, now);
}

}  // namespace

void take_facts(Record& record, const platform::FileFacts& facts) {
  record.factsKnown = true;
  record.size = static_cast<std::uint64_t>(facts.size);
  record.modified = facts.modifiedTime;
  record.device = facts.device;
  record.identity = facts.identity;
}

std::string new_run_id() {
  std::random_device random;
  std::uint64_t bits = (std::uint64_t{random()} << 32) ^ random();
  static constexpr char digits[] = "0123456789abcdef";
  std::string id;
  for (int shift = 60; shift >= 0; shift -= 4) id += digits[(bits >> shift) & 0xf];
  return id;
}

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

OpenJournal open_journal(platform::HostFiles& files, const std::string& path,
                         platform::Output& out) {
  OpenJournal journal;
  std::string start;
  platform::HostPlace place = files.place(path);
  bool existed = place.opened() && files.taken(place);
  if (std::string_view why = unusable(files, place, start); !why.empty()) {
    out.write(platform::fill(why, {path}));
    return journal;
  }
  journal.file = files.open_append(place);
  if (!journal.file || files.facts(place, journal.facts) != 0) {
    out.write(platform::fill(existed ? cannotOpen : cannotCreate, {path}));
    journal.file.reset();
    return journal;
  }
  if (std::string_view why = started(files, place, *journal.file, start); !why.empty()) {
    out.write(platform::fill(why, {path}));
    journal.file.reset();
    if (!existed) remove_if_still_empty(files, place, journal.facts);
  }
  return journal;
}

bool JournalWatcher::takes_over(files::FileJob&, const files::SourceFile&,
                                const std::string& sourcePath) {
  platform::FileFacts found;
  return dos_.file_facts(sourcePath, found) == 0 && found.device == own_.device &&
         found.identity == own_.identity;
}

bool JournalWatcher::write(const std::string& line) {
  // Keeps the message to one per run and appends nothing after a failure.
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
  record.run = run_;
  record.sequence = ++sequence_;
  record.method = method_name(transfer.method);
  record.from = host_path_of(dos_, transfer.source);
  record.to = host_path_of(dos_, transfer.destination);
  record.dosFrom = transfer.source;
  record.dosTo = transfer.destination;
  // The source's facts: should the run be killed once a rename is made, the
  // undo finds the file at its new name by them.
  platform::FileFacts source;
  if (dos_.file_facts(transfer.source, source) == 0 && source.isFile) take_facts(record, source);
  begun_ = record;
  return write(encode(record));
}

// A move's copy, made and checked: recorded before its source goes, so that
// a run killed from here on leaves a journal naming the copy, by which the
// undo takes the move back. A copy that cannot be recorded goes again (only
// while it is still that copy) and the source stays.
int JournalWatcher::check_copy(files::FileJob&, files::Transfer& transfer) {
  if (begun_.method == "copy") return 0;
  const std::string& copy = transfer.destination;
  Record record = begun_;
  record.kind = RecordKind::Copied;
  record.method = "move";
  record.factsKnown = false;
  platform::FileFacts made;
  // A copy gone already is found so by the checks that follow.
  if (dos_.file_facts(copy, made) != 0 || !made.isFile) return 0;
  take_facts(record, made);
  if (write(encode(record))) return 0;
  dos_.remove_if_still(copy, made);
  return -1;
}

void JournalWatcher::finished(const files::Transfer& transfer, files::TransferEnd end) {
  Record record;
  record.kind = RecordKind::End;
  record.run = run_;
  record.sequence = begun_.sequence;
  // A rename that crossed file systems was carried out as a move.
  record.method = method_name(transfer.method);
  // The names as they stood before the transfer: the source's may be gone.
  record.from = begun_.from;
  record.to = begun_.to;
  record.contentVerified = transfer.contentCompared;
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
    record.device = made.device;
    record.identity = made.identity;
  }
  write(encode(record));
}

void JournalWatcher::made_folder(files::FileJob&, const std::string& folder) {
  platform::FileFacts made;
  if (dos_.file_facts(folder, made) != 0 || made.isFile) return;
  Record record;
  record.kind = RecordKind::Folder;
  record.run = run_;
  record.sequence = ++sequence_;
  record.to = host_path_of(dos_, folder);
  record.dosTo = folder;
  record.device = made.device;
  record.identity = made.identity;
  write(encode(record));
}

}  // namespace journal
