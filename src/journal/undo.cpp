#include "journal/undo.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "journal/journal_record.h"
#include "journal/journal_writer.h"

namespace journal {

namespace {

constexpr int failureStatus = 1;

constexpr std::string_view cannotRead = "The journal %s cannot be read: nothing was changed.\n";
constexpr std::string_view noFolder =
    "The journal %s is in a folder that does not exist or cannot be opened: nothing was "
    "changed.\n";
constexpr std::string_view notOwned =
    "The journal %s belongs to another user, and its records steer what the undo moves: "
    "nothing was changed.\n";
constexpr std::string_view othersWrite =
    "The journal %s may be written by other users, and its records steer what the undo "
    "moves: nothing was changed.\n";
constexpr std::string_view changedWhileRead =
    "The journal %s was replaced while it was read: nothing was changed.\n";
constexpr std::string_view cannotOpen =
    "The journal %s cannot be opened for writing (it may not be written, or it is a link, "
    "which is never written through): nothing was changed.\n";
constexpr std::string_view cannotWrite =
    "The journal %s cannot be written: nothing more is taken back.\n";
constexpr std::string_view notAJournal =
    "%s is not a journal (its first line is no journal header): nothing was changed.\n";
constexpr std::string_view unreadableLine =
    "Line %s of the journal is no record: whatever it was about is left alone.\n";
constexpr std::string_view cutLine =
    "Line %s of the journal is cut off: whatever it was about is left alone.\n";
constexpr std::string_view interrupted =
    "Left alone: the run was stopped during the %s of %s to %s (line %s); check both names.\n";
constexpr std::string_view interruptedUndo =
    "Left alone: an undo was stopped while it took back line %s; check %s and %s (a file it had "
    "set aside beside them goes back under its name once its process is gone).\n";
constexpr std::string_view alreadyBack =
    "Already taken back: %s is back at %s, renamed by an undo that was stopped before it could "
    "journal it (line %s).\n";
constexpr std::string_view nothingLeft = "Nothing left to take back in %s.\n";
constexpr std::string_view renamedBack = "Renamed %s back to %s\n";
constexpr std::string_view copyDeleted = "Deleted the copy %s\n";
constexpr std::string_view movedBack = "Moved %s back to %s\n";
constexpr std::string_view unsafePath =
    "Left alone: %s is no path a run writes (relative, or with an empty, \".\" or \"..\" "
    "part, or a control character) (line %s).\n";
constexpr std::string_view offDrive = "Left alone: %s lies on no drive mapped now (line %s).\n";
constexpr std::string_view unreached =
    "Left alone: the folder of %s is missing or reached only through a link (line %s).\n";
constexpr std::string_view goneSince = "Left alone: %s is not there any more (line %s).\n";
constexpr std::string_view changedSince =
    "Left alone: %s is not the file the run made, it changed since (line %s).\n";
constexpr std::string_view nameTaken =
    "Left alone: %s cannot go back to %s, which is taken (line %s).\n";
constexpr std::string_view stepFailed = "Left alone: the %s of %s to %s failed (line %s).\n";
constexpr std::string_view deleteFailed = "Left alone: %s could not be deleted (line %s).\n";
constexpr std::string_view copyBackFailed =
    "Left alone: %s was copied back to %s, but %s: both are kept (line %s).\n";
constexpr std::string_view leftAside =
    "Left alone: a file that took the name %s meanwhile could not be put back, it is now %s "
    "(line %s).\n";
constexpr std::string_view folderRemoved = "Removed the folder %s\n";
constexpr std::string_view folderNotEmpty = "Kept the folder %s: it is not empty (line %s).\n";
constexpr std::string_view folderGone =
    "Left alone: the folder %s is not there any more (line %s).\n";
constexpr std::string_view folderReplaced =
    "Left alone: %s is not the folder the run made, it was replaced since (line %s).\n";
constexpr std::string_view folderNotRemoved =
    "Left alone: the folder %s could not be removed (line %s).\n";
constexpr std::string_view onlyCopy =
    "Left alone: %s may be the only copy left: %s is gone or differs (line %s).\n";

std::string line_text(std::uint64_t number) { return std::to_string(number); }

// A path as a line shows it: a control character by its code, never raw.
std::string shown(std::string_view path) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (char c : path) {
    auto code = static_cast<unsigned char>(c);
    if (code >= 0x20 && code != 0x7f) {
      out += c;
      continue;
    }
    out += "\\x";
    out += digits[code >> 4];
    out += digits[code & 0xf];
  }
  return out;
}

// A copy, or a move that kept its source: taken back by deleting the new file.
bool takes_back_a_copy(const Record& end) {
  return end.method == "copy" || end.outcome == Outcome::SourceKept;
}

platform::HostStat made_file(const Record& end) {
  platform::HostStat made;
  made.kind = platform::EntryKind::File;
  made.device = end.device;
  made.identity = end.identity;
  made.size = static_cast<std::int64_t>(end.size);
  made.modifiedTime = end.modified;
  return made;
}

// A run (by its number among the journal's runs) and a number in it.
using Key = std::pair<std::uint32_t, std::uint64_t>;

// The journal is read a piece at a time; a line longer than any record a run
// writes is no record, and is skipped without being held.
constexpr std::size_t pieceSize = std::size_t{1} << 16;
constexpr std::size_t longestLine = std::size_t{1} << 20;

// Where one line lies in the journal.
struct Spot {
  std::uint64_t offset = 0;
  std::uint64_t number = 0;  // from 1
  std::uint32_t length = 0;
};

// The End record of a transfer, as the index keeps it: the record itself is
// read back when it is taken back.
struct Transfer {
  std::uint64_t sequence = 0;
  std::uint64_t offset = 0;
  std::uint64_t number = 0;
  std::uint32_t run = 0;
  std::uint32_t length : 24 = 0;
  std::uint32_t made : 1 = 0;     // the run made a file
  std::uint32_t counted : 1 = 0;  // the first End of its run and number
  Key key() const { return {run, sequence}; }
  Spot spot() const { return {offset, number, length}; }
};
static_assert(longestLine < (std::size_t{1} << 24));

// The journal's lines one by one, each with where it lies, read through the
// host a piece at a time up to the size the journal had when it was opened.
class LineReader {
 public:
  LineReader(platform::HostFiles& files, const platform::HostPlace& at, std::uint64_t size)
      : files_(files), at_(at), size_(size) {}

  // The next line without its newline (empty when too long to be a record),
  // false at the end or when the journal cannot be read.
  bool next(std::string_view& line, Spot& spot, bool& cut);
  bool failed() const { return failed_; }

 private:
  bool read_more();
  void skip_long_line();

  platform::HostFiles& files_;
  const platform::HostPlace& at_;
  std::uint64_t size_;
  std::string buffer_;
  std::uint64_t bufferStart_ = 0;  // the offset of buffer_[0]
  std::size_t used_ = 0;           // bytes of buffer_ handed out
  std::uint64_t number_ = 0;
  bool failed_ = false;
  bool skipping_ = false;
};

bool LineReader::read_more() {
  std::uint64_t readTo = bufferStart_ + buffer_.size();
  if (readTo >= size_ || failed_) return false;
  buffer_.erase(0, used_);
  bufferStart_ += used_;
  used_ = 0;
  std::string piece;
  auto length = static_cast<std::size_t>(std::min<std::uint64_t>(pieceSize, size_ - readTo));
  if (files_.read_part(at_, readTo, length, piece) != 0 || piece.empty()) {
    failed_ = true;
    return false;
  }
  buffer_ += piece;
  return true;
}

// Drops what is held of a line too long to be a record; the rest of it, up
// to its newline, is dropped as it is read.
void LineReader::skip_long_line() {
  bufferStart_ += buffer_.size();
  buffer_.clear();
  used_ = 0;
  skipping_ = true;
}

bool LineReader::next(std::string_view& line, Spot& spot, bool& cut) {
  std::uint64_t lineStart = bufferStart_ + used_;
  skipping_ = false;
  for (;;) {
    std::size_t newline = buffer_.find('\n', used_);
    bool atEnd = newline == std::string::npos && !read_more();
    if (failed_) return false;
    if (newline == std::string::npos && !atEnd) {
      if (buffer_.size() - used_ > longestLine) skip_long_line();
      continue;
    }
    bool empty = newline == std::string::npos && used_ == buffer_.size();
    if (empty && !skipping_) return false;
    std::size_t lineEnd = newline == std::string::npos ? buffer_.size() : newline;
    line =
        skipping_ ? std::string_view() : std::string_view(buffer_).substr(used_, lineEnd - used_);
    spot = {lineStart, ++number_, static_cast<std::uint32_t>(line.size())};
    cut = newline == std::string::npos;
    used_ = cut ? lineEnd : newline + 1;
    return true;
  }
}

// What an undo needs of the journal, gathered in one pass over it: each
// completed transfer compactly, the Begins and UndoBegins nothing closed, the
// transfers already taken back and the lines that are no records. A Begin is
// paired with the End of its run and number, an UndoBegin with its UndoEnd,
// wherever other runs' records fall between.
struct Index {
  std::vector<std::string> runs;
  std::unordered_map<std::string, std::uint32_t> runNumbers;
  std::deque<Transfer> ends;       // in journal order
  std::map<Key, Spot> openBegins;  // Begins without an End
  std::map<Key, Spot> copies;      // the Copied record of each open Begin
  std::map<Key, Spot> openUndos;   // UndoBegins without an UndoEnd
  std::map<Key, Spot> folders;     // the folders runs made
  std::vector<Key> takenBack;      // sorted once the pass is done
  std::vector<std::uint64_t> noRecords;
  bool endsCut = false;  // the last line has no newline
  std::uint64_t lastLine = 0;

  std::uint32_t run_number(const std::string& run);
  void add(const Record& r, const Spot& spot);
  void count_first_ends();
  bool taken_back(const Key& key) const {
    return std::binary_search(takenBack.begin(), takenBack.end(), key);
  }
  void mark_taken_back(const Key& key);
  // The counted End of a transfer, or null.
  const Transfer* end_of(const Key& key) const;
  // The line of the End of a transfer, its own line when there is none.
  std::uint64_t end_line(const Key& key, std::uint64_t otherwise) const;
};

std::uint32_t Index::run_number(const std::string& run) {
  auto [it, added] = runNumbers.try_emplace(run, static_cast<std::uint32_t>(runs.size()));
  if (added) runs.push_back(run);
  return it->second;
}

Transfer transfer_of(const Record& end, const Key& key, const Spot& spot) {
  Transfer t;
  t.sequence = end.sequence;
  t.offset = spot.offset;
  t.number = spot.number;
  t.run = key.first;
  t.length = spot.length & 0xffffffu;
  t.made = end.outcome != Outcome::NotMade;
  return t;
}

void Index::add(const Record& r, const Spot& spot) {
  Key key{run_number(r.run), r.sequence};
  if (r.kind == RecordKind::Begin) openBegins.try_emplace(key, spot);
  if (r.kind == RecordKind::Copied && openBegins.count(key)) copies[key] = spot;
  if (r.kind == RecordKind::End && openBegins.erase(key)) ends.push_back(transfer_of(r, key, spot));
  if (r.kind == RecordKind::End) copies.erase(key);
  if (r.kind == RecordKind::UndoBegin) openUndos.try_emplace(key, spot);
  if (r.kind == RecordKind::UndoEnd) openUndos.erase(key);
  if (r.kind == RecordKind::Folder) folders.try_emplace(key, spot);
  if (r.kind == RecordKind::UndoEnd && r.outcome == Outcome::Done)
    takenBack.push_back({run_number(r.undoesRun), r.undoes});
}

bool by_key_then_place(const Transfer& a, const Transfer& b) {
  return a.key() != b.key() ? a.key() < b.key() : a.offset < b.offset;
}

// Only the first End of a run and number counts; the ends are left sorted by
// key, for end_line, until put back in journal order.
void Index::count_first_ends() {
  std::sort(takenBack.begin(), takenBack.end());
  std::sort(ends.begin(), ends.end(), by_key_then_place);
  for (std::size_t i = 0; i < ends.size(); ++i)
    ends[i].counted = i == 0 || ends[i - 1].key() != ends[i].key();
}

void Index::mark_taken_back(const Key& key) {
  takenBack.insert(std::lower_bound(takenBack.begin(), takenBack.end(), key), key);
}

// Only while the ends are sorted by key (before take_back_all).
const Transfer* Index::end_of(const Key& key) const {
  auto it = std::lower_bound(ends.begin(), ends.end(), key,
                             [](const Transfer& t, const Key& k) { return t.key() < k; });
  return it != ends.end() && it->key() == key ? &*it : nullptr;
}

std::uint64_t Index::end_line(const Key& key, std::uint64_t otherwise) const {
  const Transfer* end = end_of(key);
  return end ? end->number : otherwise;
}

std::vector<std::pair<Key, Spot>> in_journal_order(const std::map<Key, Spot>& open) {
  std::vector<std::pair<Key, Spot>> lines(open.begin(), open.end());
  std::sort(lines.begin(), lines.end(),
            [](const auto& a, const auto& b) { return a.second.offset < b.second.offset; });
  return lines;
}

class Undoing {
 public:
  Undoing(platform::HostFiles& files, platform::Output& out, platform::AppendFile& log,
          std::string path, const platform::HostPlace& journalPlace)
      : files_(files),
        out_(out),
        log_(log),
        path_(std::move(path)),
        journalPlace_(journalPlace),
        run_(new_run_id()) {}

  void report_unreadable(const Index& index);
  void report_stopped(Index& index);
  void take_back_all(Index& index);
  // After the files: the folders the runs made, deepest first.
  void remove_folders(const Index& index);
  bool anything_left_alone() const { return leftAlone_; }
  bool anything_tried() const { return tried_; }

 private:
  // The directories of a record's two names, each opened once, from its
  // drive's root, for all the checks and steps of its reversal.
  struct Places {
    platform::HostPlace from;
    platform::HostPlace to;
  };
  std::optional<Record> read_back(const Spot& spot, RecordKind kind, const std::string& run,
                                  std::uint64_t sequence);
  void take_back(const Record& end, std::uint64_t line);
  void remove_folder(const Record& made, std::uint64_t line);
  bool finish_stopped_undo(Index& index, const Record& begun);
  bool renamed_back_already(const Record& end, const Record& begun);
  void take_back_stopped(const Index& index, const Key& key, const Spot& spot);
  std::optional<Record> as_finished(const Record& begin, const std::optional<Record>& copied);
  bool reachable(const std::string& path, platform::DrivePlaceProblem problem, std::uint64_t line);
  bool unchanged(const Record& end, const Places& at, std::uint64_t line);
  bool one_file(const Places& at);
  bool reverse(const Record& end, const Places& at, const std::string& n);
  bool rename_back(const Record& end, const Places& at, const std::string& n);
  bool remove_made(const Record& end, const platform::HostPlace& at, const std::string& n);
  bool move_back(const Record& end, const Places& at, const std::string& n);
  bool journal(const Record& record);
  Record reversal(RecordKind kind, const Record& end);
  void leave(std::string_view pattern, std::initializer_list<std::string_view> args) {
    out_.write(platform::fill(pattern, args));
    leftAlone_ = true;
  }

  platform::HostFiles& files_;
  platform::Output& out_;
  platform::AppendFile& log_;
  std::string path_;
  const platform::HostPlace& journalPlace_;
  std::string run_;
  std::uint64_t sequence_ = 0;
  bool leftAlone_ = false;
  // Set before the checks of a reversal, so it also covers attempts that were refused.
  bool tried_ = false;
  bool stopped_ = false;  // the journal cannot take the undo's records
};

void Undoing::report_unreadable(const Index& index) {
  for (std::uint64_t number : index.noRecords) {
    bool last = number == index.lastLine;
    leave(last && index.endsCut ? cutLine : unreadableLine, {line_text(number)});
  }
}

// A record read back from the line the pass found it on; nothing when that
// line no longer holds the record of that kind, run and number.
std::optional<Record> Undoing::read_back(const Spot& spot, RecordKind kind, const std::string& run,
                                         std::uint64_t sequence) {
  std::string text;
  if (files_.read_part(journalPlace_, spot.offset, spot.length, text) != 0) return std::nullopt;
  std::optional<Record> r = decode(text);
  if (!r || r->kind != kind || r->run != run || r->sequence != sequence) return std::nullopt;
  return r;
}

void Undoing::report_stopped(Index& index) {
  for (const auto& [key, spot] : in_journal_order(index.openUndos)) {
    std::optional<Record> r =
        read_back(spot, RecordKind::UndoBegin, index.runs[key.first], key.second);
    if (!r) {
      leave(unreadableLine, {line_text(spot.number)});
      continue;
    }
    if (finish_stopped_undo(index, *r)) continue;
    auto undoes = index.runNumbers.find(r->undoesRun);
    std::uint64_t undone = undoes == index.runNumbers.end()
                               ? spot.number
                               : index.end_line({undoes->second, r->undoes}, spot.number);
    leave(interruptedUndo, {line_text(undone), shown(r->to), shown(r->from)});
  }
}

// A stopped undo that had already renamed the file back is journaled as done
// now, under its own run and number, so that its UndoBegin is closed; the
// files are not touched.
bool Undoing::finish_stopped_undo(Index& index, const Record& begun) {
  auto undoes = index.runNumbers.find(begun.undoesRun);
  if (stopped_ || undoes == index.runNumbers.end()) return false;
  Key key{undoes->second, begun.undoes};
  const Transfer* found = index.end_of(key);
  if (!found || !found->made || index.taken_back(key)) return false;
  std::optional<Record> end =
      read_back(found->spot(), RecordKind::End, index.runs[found->run], found->sequence);
  if (!end || !renamed_back_already(*end, begun)) return false;
  tried_ = true;
  out_.write(
      platform::fill(alreadyBack, {shown(end->to), shown(end->from), line_text(found->number)}));
  Record done = reversal(RecordKind::UndoEnd, *end);
  done.run = begun.run;
  done.sequence = begun.sequence;
  done.outcome = Outcome::Done;
  if (journal(done)) index.mark_taken_back(key);
  return true;
}

// Only a rename is proven back: the old name holds the very file the run
// renamed (its device, identity, size and time) and the new name holds
// nothing with that identity. A copy moved back has an identity of its own,
// and a size and a time any other file may share, so it is never claimed.
bool Undoing::renamed_back_already(const Record& end, const Record& begun) {
  if (end.method != "rename" || end.outcome != Outcome::Done || begun.method != end.method ||
      begun.from != end.from || begun.to != end.to)
    return false;
  platform::DrivePlaceProblem fromProblem, toProblem;
  Places at{files_.drive_place(end.from, fromProblem), files_.drive_place(end.to, toProblem)};
  if (fromProblem != platform::DrivePlaceProblem::None ||
      toProblem != platform::DrivePlaceProblem::None)
    return false;
  files_.put_back_stale_asides(at.from);
  files_.put_back_stale_asides(at.to);
  platform::HostStat old, now;
  platform::HostStat made = made_file(end);
  bool newNameHoldsIt =
      files_.facts(at.to, now) == 0 && now.device == made.device && now.identity == made.identity;
  return !newNameHoldsIt && files_.facts(at.from, old) == 0 && platform::same_file(old, made);
}

void Undoing::take_back_all(Index& index) {
  std::sort(index.ends.begin(), index.ends.end(),
            [](const Transfer& a, const Transfer& b) { return a.offset < b.offset; });
  // The transfers a run was stopped in, each placed by its last record: they
  // are taken back in turn with the completed ones, last first.
  std::vector<std::pair<Key, Spot>> stopped = in_journal_order(index.openBegins);
  auto last_offset = [&](const std::pair<Key, Spot>& open) {
    auto copy = index.copies.find(open.first);
    return copy == index.copies.end() ? open.second.offset : copy->second.offset;
  };
  std::stable_sort(stopped.begin(), stopped.end(),
                   [&](const auto& a, const auto& b) { return last_offset(a) < last_offset(b); });
  auto end = index.ends.rbegin();
  auto open = stopped.rbegin();
  while (!stopped_ && (end != index.ends.rend() || open != stopped.rend())) {
    if (open != stopped.rend() && (end == index.ends.rend() || last_offset(*open) > end->offset)) {
      take_back_stopped(index, open->first, open->second);
      ++open;
      continue;
    }
    const Transfer& it = *end++;
    if (!it.made || !it.counted || index.taken_back(it.key())) continue;
    std::optional<Record> record =
        read_back(it.spot(), RecordKind::End, index.runs[it.run], it.sequence);
    if (!record) {
      leave(unreadableLine, {line_text(it.number)});
      continue;
    }
    take_back(*record, it.number);
  }
}

std::size_t depth_of(const std::string& path) {
  return static_cast<std::size_t>(std::count(path.begin(), path.end(), '/'));
}

void Undoing::remove_folders(const Index& index) {
  std::vector<std::pair<Record, std::uint64_t>> made;
  for (const auto& [key, spot] : in_journal_order(index.folders)) {
    if (index.taken_back(key)) continue;
    std::optional<Record> r =
        read_back(spot, RecordKind::Folder, index.runs[key.first], key.second);
    if (!r) {
      leave(unreadableLine, {line_text(spot.number)});
      continue;
    }
    made.emplace_back(std::move(*r), spot.number);
  }
  // Deepest first; of one depth, the one made last first.
  std::reverse(made.begin(), made.end());
  std::stable_sort(made.begin(), made.end(), [](const auto& a, const auto& b) {
    return depth_of(a.first.to) > depth_of(b.first.to);
  });
  for (const auto& [record, line] : made) {
    if (stopped_) return;
    remove_folder(record, line);
  }
}

// Only the folder the record names, found from its drive's root, and only
// while it is the one the run made and holds nothing.
void Undoing::remove_folder(const Record& made, std::uint64_t line) {
  tried_ = true;
  platform::DrivePlaceProblem problem;
  platform::HostPlace at = files_.drive_place(made.to, problem);
  if (!reachable(made.to, problem, line)) return;
  std::string n = line_text(line);
  switch (files_.remove_folder_if_same(at, made.device, made.identity)) {
    case platform::FolderRemoval::Removed:
      break;
    case platform::FolderRemoval::NotEmpty:
      return out_.write(platform::fill(folderNotEmpty, {shown(made.to), n}));
    case platform::FolderRemoval::Gone:
      return leave(folderGone, {shown(made.to), n});
    case platform::FolderRemoval::NotTheFolder:
      return leave(folderReplaced, {shown(made.to), n});
    case platform::FolderRemoval::Failed:
      return leave(folderNotRemoved, {shown(made.to), n});
  }
  out_.write(platform::fill(folderRemoved, {shown(made.to)}));
  Record done;
  done.kind = RecordKind::UndoEnd;
  done.run = run_;
  done.sequence = ++sequence_;
  done.undoesRun = made.run;
  done.undoes = made.sequence;
  done.outcome = Outcome::Done;
  journal(done);
}

// A transfer its run was stopped in is taken back when the journal names the
// file at its new name by its identity: the copy of a move (its Copied
// record), or the file a rename moved (the source's facts in its Begin).
// Otherwise it is left alone, with both its names.
void Undoing::take_back_stopped(const Index& index, const Key& key, const Spot& spot) {
  if (index.taken_back(key)) return;
  const std::string& run = index.runs[key.first];
  std::optional<Record> begin = read_back(spot, RecordKind::Begin, run, key.second);
  if (!begin) return leave(unreadableLine, {line_text(spot.number)});
  std::optional<Record> copied;
  if (auto copy = index.copies.find(key); copy != index.copies.end()) {
    copied = read_back(copy->second, RecordKind::Copied, run, key.second);
    if (!copied) return leave(unreadableLine, {line_text(copy->second.number)});
  }
  std::optional<Record> end = as_finished(*begin, copied);
  if (!end)
    return leave(interrupted,
                 {begin->method, shown(begin->from), shown(begin->to), line_text(spot.number)});
  take_back(*end, spot.number);
}

// The transfer as it stands on disk, as its End would have said, when the
// file at the new name is the one the journal names: a move whose source is
// gone is done, one whose source is there kept it.
std::optional<Record> Undoing::as_finished(const Record& begin,
                                           const std::optional<Record>& copied) {
  const Record& named = copied ? *copied : begin;
  if (!named.factsKnown || (!copied && begin.method != "rename")) return std::nullopt;
  platform::DrivePlaceProblem fromProblem, toProblem;
  Places at{files_.drive_place(begin.from, fromProblem), files_.drive_place(begin.to, toProblem)};
  if (fromProblem != platform::DrivePlaceProblem::None ||
      toProblem != platform::DrivePlaceProblem::None)
    return std::nullopt;
  files_.put_back_stale_asides(at.from);
  files_.put_back_stale_asides(at.to);
  platform::HostStat now;
  Record end = named;
  end.kind = RecordKind::End;
  end.method = copied ? "move" : "rename";
  end.outcome = Outcome::Done;
  if (files_.facts(at.to, now) != 0 || !platform::same_file(now, made_file(end)))
    return std::nullopt;
  if (files_.taken(at.from)) {
    if (!copied) return std::nullopt;
    end.outcome = Outcome::SourceKept;
  }
  return end;
}

Record Undoing::reversal(RecordKind kind, const Record& end) {
  Record r;
  r.kind = kind;
  r.run = run_;
  r.sequence = kind == RecordKind::UndoBegin ? ++sequence_ : sequence_;
  r.undoesRun = end.run;
  r.undoes = end.sequence;
  r.method = end.method;
  r.from = end.from;
  r.to = end.to;
  return r;
}

bool Undoing::journal(const Record& record) {
  if (log_.append(encode(record)) == 0) return true;
  stopped_ = true;
  leave(cannotWrite, {path_});
  return false;
}

void Undoing::take_back(const Record& end, std::uint64_t line) {
  tried_ = true;
  platform::DrivePlaceProblem fromProblem, toProblem;
  Places at{files_.drive_place(end.from, fromProblem), files_.drive_place(end.to, toProblem)};
  if (!reachable(end.from, fromProblem, line) || !reachable(end.to, toProblem, line)) return;
  // What a killed run or undo of this machine left aside there goes back first.
  files_.put_back_stale_asides(at.from);
  files_.put_back_stale_asides(at.to);
  if (!unchanged(end, at, line)) return;
  if (!takes_back_a_copy(end) && files_.taken(at.from))
    return leave(nameTaken, {shown(end.to), shown(end.from), line_text(line)});
  // A copy goes only while its source still holds the same bytes: else it
  // may be the one copy left.
  if (takes_back_a_copy(end) && (one_file(at) || files_.same_contents(at.from, at.to) != 0))
    return leave(onlyCopy, {shown(end.to), shown(end.from), line_text(line)});
  if (!journal(reversal(RecordKind::UndoBegin, end))) return;
  Record finish = reversal(RecordKind::UndoEnd, end);
  finish.outcome = reverse(end, at, line_text(line)) ? Outcome::Done : Outcome::Failed;
  journal(finish);
}

// A name lies on a drive mapped now and is reached from its root without a
// link: a record never steers the undo anywhere else.
bool Undoing::reachable(const std::string& path, platform::DrivePlaceProblem problem,
                        std::uint64_t line) {
  using platform::DrivePlaceProblem;
  if (problem == DrivePlaceProblem::None) return true;
  std::string_view why = problem == DrivePlaceProblem::Unsafe     ? unsafePath
                         : problem == DrivePlaceProblem::OffDrive ? offDrive
                                                                  : unreached;
  leave(why, {shown(path), line_text(line)});
  return false;
}

// Both names reach one file (the old name since made a link to the new):
// comparing it with itself would prove nothing.
bool Undoing::one_file(const Places& at) {
  platform::HostStat from, to;
  // An identity is compared together with its device, as the number alone may repeat on another
  // file system. If either file's facts cannot be had the answer is false, and the comparison of
  // contents decides.
  return files_.facts(at.from, from) == 0 && files_.facts(at.to, to) == 0 &&
         from.device == to.device && from.identity == to.identity;
}

// The file at the new name is still the one the run made.
bool Undoing::unchanged(const Record& end, const Places& at, std::uint64_t line) {
  platform::HostStat now;
  if (files_.facts(at.to, now) != 0) {
    leave(goneSince, {shown(end.to), line_text(line)});
    return false;
  }
  if (!platform::same_file(now, made_file(end))) {
    leave(changedSince, {shown(end.to), line_text(line)});
    return false;
  }
  return true;
}

bool Undoing::reverse(const Record& end, const Places& at, const std::string& n) {
  if (end.method == "rename" && end.outcome == Outcome::Done) return rename_back(end, at, n);
  if (end.method == "move" && end.outcome == Outcome::Done) return move_back(end, at, n);
  if (!remove_made(end, at.to, n)) return false;
  out_.write(platform::fill(copyDeleted, {shown(end.to)}));
  return true;
}

bool Undoing::rename_back(const Record& end, const Places& at, const std::string& n) {
  switch (files_.rename_if_same(at.to, at.from, made_file(end))) {
    case platform::CheckedStep::Done:
      out_.write(platform::fill(renamedBack, {shown(end.to), shown(end.from)}));
      return true;
    case platform::CheckedStep::NotTheFile:
      leave(changedSince, {shown(end.to), n});
      return false;
    case platform::CheckedStep::LeftAside:
      leave(leftAside, {shown(end.to), shown(end.from), n});
      return false;
    case platform::CheckedStep::Failed:
      break;
  }
  leave(stepFailed, {"rename", shown(end.to), shown(end.from), n});
  return false;
}

// Only the file the run made goes, checked under a name of the undo's own.
bool Undoing::remove_made(const Record& end, const platform::HostPlace& at, const std::string& n) {
  std::string keptAs;
  switch (files_.remove_if_same(at, made_file(end), &keptAs)) {
    case platform::CheckedStep::Done:
      return true;
    case platform::CheckedStep::NotTheFile:
      leave(changedSince, {shown(end.to), n});
      return false;
    case platform::CheckedStep::LeftAside:
      leave(leftAside, {shown(end.to), shown(end.to.substr(0, end.to.rfind('/') + 1) + keptAs), n});
      return false;
    case platform::CheckedStep::Failed:
      break;
  }
  leave(deleteFailed, {shown(end.to), n});
  return false;
}

// As a run moves a file: copied, compared and flushed before the new name
// goes, and then only while it holds the file the run made. A copy made of
// another file that took the name meanwhile is removed again.
bool Undoing::move_back(const Record& end, const Places& at, const std::string& n) {
  if (files_.copy(at.to, at.from) != 0) {
    leave(stepFailed, {"copy", shown(end.to), shown(end.from), n});
    return false;
  }
  platform::HostStat copied;
  bool copySeen = files_.facts(at.from, copied) == 0;
  if (files_.same_contents(at.to, at.from) != 0) {
    if (copySeen) files_.remove_if_same(at.from, copied);
    leave(stepFailed, {"comparison", shown(end.to), shown(end.from), n});
    return false;
  }
  if (files_.flush_to_storage(at.from) != 0) {
    leave(copyBackFailed, {shown(end.to), shown(end.from), "it could not be flushed", n});
    return false;
  }
  if (!remove_made(end, at.to, n)) {
    if (copySeen) files_.remove_if_same(at.from, copied);
    return false;
  }
  out_.write(platform::fill(movedBack, {shown(end.to), shown(end.from)}));
  return true;
}

bool same_entry(const platform::HostStat& first, const platform::HostStat& second) {
  return first.device == second.device && first.identity == second.identity;
}

// Why the journal may not steer an undo, or empty.
std::string_view untrusted(platform::HostFiles& files, const platform::HostStat& facts) {
  std::optional<std::uint32_t> user = files.user_identity();
  if (user && facts.owner != *user) return notOwned;
  constexpr std::uint32_t groupOrOthersWrite = 0022;
  if ((facts.permissions & groupOrOthersWrite) != 0) return othersWrite;
  return {};
}

// One pass over the journal up to `size`: its header, then every record into
// the index. Why it cannot steer an undo, or empty.
std::string_view index_journal(platform::HostFiles& files, const platform::HostPlace& at,
                               std::uint64_t size, Index& index) {
  LineReader reader(files, at, size);
  std::string_view line;
  Spot spot;
  bool cut = false;
  if (!reader.next(line, spot, cut)) return reader.failed() ? cannotRead : notAJournal;
  if (!is_header(line)) return notAJournal;
  index.endsCut = cut;
  while (reader.next(line, spot, cut)) {
    index.endsCut = cut;
    index.lastLine = spot.number;
    std::optional<Record> r = decode(line);
    if (r) index.add(*r, spot);
    if (!r) index.noRecords.push_back(spot.number);
  }
  if (reader.failed()) return cannotRead;
  index.count_first_ends();
  return {};
}

// The journal indexed when it may steer an undo; one message and false when not.
bool read_journal(platform::HostFiles& files, const platform::HostPlace& at, platform::Output& out,
                  const std::string& path, Index& index) {
  platform::HostStat before, after;
  std::string_view why = !at.opened()                        ? noFolder
                         : files.facts(at, before) != 0      ? cannotRead
                         : !untrusted(files, before).empty() ? untrusted(files, before)
                                                             : std::string_view();
  if (why.empty()) why = index_journal(files, at, static_cast<std::uint64_t>(before.size), index);
  if (why.empty() && files.facts(at, after) != 0) why = cannotRead;
  if (why.empty() && !same_entry(before, after)) why = changedWhileRead;
  if (why.empty()) return true;
  out.write(platform::fill(why, {path}));
  return false;
}

}  // namespace

int undo(platform::HostFiles& files, platform::Output& out, const std::string& path) {
  platform::HostPlace place = files.place(path);
  Index index;
  if (!read_journal(files, place, out, path, index)) return failureStatus;
  auto log = files.open_append(place);
  if (!log || (index.endsCut && log->append("\n") != 0)) {
    out.write(platform::fill(cannotOpen, {path}));
    return failureStatus;
  }
  Undoing undoing(files, out, *log, path, place);
  undoing.report_unreadable(index);
  undoing.report_stopped(index);
  undoing.take_back_all(index);
  undoing.remove_folders(index);
  if (!undoing.anything_tried() && !undoing.anything_left_alone())
    out.write(platform::fill(nothingLeft, {path}));
  return undoing.anything_left_alone() ? failureStatus : 0;
}

}  // namespace journal
