/*
 * Reads a whole journal, works out which transfers are complete and not yet taken back, and
 * reverses them from the last to the first. undo splits the text into numbered lines, and Undoing
 * first reports the unreadable ones, then pairs up the records and runs take_back for each
 * remaining End record. take_back checks the files, logs an UndoBegin, reverses the transfer and
 * logs an UndoEnd, in that order. Whatever is refused or fails passes through leave, which prints
 * the reason and makes the exit status nonzero.
 */
#include "journal/undo.h"

#include <optional>
#include <set>
#include <vector>

#include "journal/journal_record.h"

namespace journal {

namespace {

constexpr int failureStatus = 1;

constexpr std::string_view cannotRead = "The journal %s cannot be read: nothing was changed.\n";
constexpr std::string_view cannotOpen =
    "The journal %s cannot be opened for writing: nothing was changed.\n";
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
    "Left alone: an undo was stopped while it took back line %s; check %s and %s.\n";
constexpr std::string_view nothingLeft = "Nothing left to take back in %s.\n";
constexpr std::string_view renamedBack = "Renamed %s back to %s\n";
constexpr std::string_view copyDeleted = "Deleted the copy %s\n";
constexpr std::string_view movedBack = "Moved %s back to %s\n";
constexpr std::string_view goneSince = "Left alone: %s is not there any more (line %s).\n";
constexpr std::string_view changedSince =
    "Left alone: %s is not the file the run made, it changed since (line %s).\n";
constexpr std::string_view nameTaken =
    "Left alone: %s cannot go back to %s, which is taken (line %s).\n";
constexpr std::string_view stepFailed = "Left alone: the %s of %s to %s failed (line %s).\n";
constexpr std::string_view deleteFailed = "Left alone: %s could not be deleted (line %s).\n";
constexpr std::string_view copyBackFailed =
    "Left alone: %s was copied back to %s, but %s: both are kept (line %s).\n";

constexpr std::string_view onlyCopy =
    "Left alone: %s may be the only copy left: %s is gone or differs (line %s).\n";

// A line after the header; record is empty when the text could not be decoded.
struct Line {
  std::size_t number = 0;  // from 1
  std::optional<Record> record;
};

struct Journal {
  std::vector<Line> lines;
  bool endsCut = false;
};

std::string line_text(std::size_t number) { return std::to_string(number); }

Journal split_lines(std::string_view text) {
  Journal journal;
  std::size_t number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    ++number;
    if (number > 1) journal.lines.push_back(Line{number, decode(line)});
    if (end == std::string_view::npos) {
      journal.endsCut = true;
      break;
    }
    text.remove_prefix(end + 1);
  }
  return journal;
}

// A copy, or a move that kept its source: taken back by deleting the new file.
bool takes_back_a_copy(const Record& end) {
  return end.method == "copy" || end.outcome == Outcome::SourceKept;
}

// Carries out one undo run. The files, output and log are held by reference and must outlive it.
class Undoing {
 public:
  Undoing(platform::HostFiles& files, platform::Output& out, platform::AppendFile& log,
          std::string path)
      : files_(files), out_(out), log_(log), path_(std::move(path)) {}

  void report_unreadable(const Journal& journal);
  void take_back_all(const Journal& journal);
  bool anything_left_alone() const { return leftAlone_; }
  bool anything_tried() const { return tried_; }

 private:
  // The directories of a record's two names, each opened once for all the
  // checks and steps of its reversal.
  struct Places {
    platform::HostPlace from;
    platform::HostPlace to;
  };
  void take_back(const Record& end, std::size_t line);
  bool unchanged(const Record& end, const Places& at, std::size_t line);
  bool one_file(const Places& at);
  bool reverse(const Record& end, const Places& at, std::size_t line);
  bool move_back(const Record& end, const Places& at, const std::string& n);
  // The single way to give up on something, so that no message is printed without leftAlone_ being
  // set.
  void leave(std::string_view pattern, std::initializer_list<std::string_view> args) {
    out_.write(platform::fill(pattern, args));
    leftAlone_ = true;
  }

  platform::HostFiles& files_;
  platform::Output& out_;
  platform::AppendFile& log_;
  std::string path_;
  bool leftAlone_ = false;
  // Set before the checks of a reversal, so it also covers attempts that were refused.
  bool tried_ = false;
  bool stopped_ = false;  // the journal cannot take the undo's records
};

void Undoing::report_unreadable(const Journal& journal) {
  for (const Line& line : journal.lines) {
    if (line.record) continue;
    // Compares addresses, which works because line is a reference into journal.lines and not a
    // copy.
    bool last = &line == &journal.lines.back();
    leave(last && journal.endsCut ? cutLine : unreadableLine, {line_text(line.number)});
  }
}

// A Begin record is complete when the next record is its End; an UndoBegin
// when the next is its UndoEnd. Anything else means a run was stopped there.
void Undoing::take_back_all(const Journal& journal) {
  // Line numbers of End records with a successful reversal. A Failed UndoEnd is not entered, so a
  // later undo tries that transfer again.
  std::set<std::uint64_t> takenBack;
  // Points into journal.lines, which must not change while these are in use.
  std::vector<const Line*> ends;
  const auto& lines = journal.lines;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].record) continue;
    const Record& r = *lines[i].record;
    // Null at the last line and also before an unreadable one, so a Begin followed by a damaged
    // line counts as interrupted.
    const Record* next =
        i + 1 < lines.size() && lines[i + 1].record ? &*lines[i + 1].record : nullptr;
    if (r.kind == RecordKind::Begin && (!next || next->kind != RecordKind::End)) {
      leave(interrupted, {r.method, r.from, r.to, line_text(lines[i].number)});
    } else if (r.kind == RecordKind::UndoBegin &&
               (!next || next->kind != RecordKind::UndoEnd || next->undoes != r.undoes)) {
      leave(interruptedUndo, {line_text(r.undoes), r.to, r.from});
    } else if (r.kind == RecordKind::End && i > 0 && lines[i - 1].record &&
               lines[i - 1].record->kind == RecordKind::Begin) {
      // An End counts only right after a Begin.
      ends.push_back(&lines[i]);
    } else if (r.kind == RecordKind::UndoEnd && r.outcome == Outcome::Done) {
      takenBack.insert(r.undoes);
    }
  }
  for (auto it = ends.rbegin(); it != ends.rend() && !stopped_; ++it) {
    const Line& line = **it;
    if (line.record->outcome == Outcome::NotMade || takenBack.count(line.number)) continue;
    take_back(*line.record, line.number);
  }
}

// Repeats the names and method of the End record, so that an interrupted undo can be reported with
// both paths.
Record undo_begin(const Record& end, std::size_t line) {
  Record begin;
  begin.kind = RecordKind::UndoBegin;
  begin.undoes = line;
  begin.method = end.method;
  begin.from = end.from;
  begin.to = end.to;
  return begin;
}

Record undo_end(std::size_t line, bool done) {
  Record finish;
  finish.kind = RecordKind::UndoEnd;
  finish.undoes = line;
  finish.outcome = done ? Outcome::Done : Outcome::Failed;
  return finish;
}

void Undoing::take_back(const Record& end, std::size_t line) {
  tried_ = true;
  Places at{files_.place(end.from), files_.place(end.to)};
  // Must come first: the later steps rename or delete the file at the new name, which is right
  // only if it is the one the run made.
  if (!unchanged(end, at, line)) return;
  // A copy is exempt, since its source is expected to be at the old name still.
  if (!takes_back_a_copy(end) && files_.taken(at.from))
    return leave(nameTaken, {end.to, end.from, line_text(line)});
  // A copy goes only while its source still holds the same bytes: else it
  // may be the one copy left.
  if (takes_back_a_copy(end) && (one_file(at) || files_.same_contents(at.from, at.to) != 0))
    return leave(onlyCopy, {end.to, end.from, line_text(line)});
  // Logged before any file is touched: if the undo is stopped in the middle, the UndoBegin without
  // its UndoEnd shows where.
  if (log_.append(encode(undo_begin(end, line))) != 0) {
    stopped_ = true;
    return leave(cannotWrite, {path_});
  }
  bool done = reverse(end, at, line);
  // The files may already have changed at this point, but without a record of it no further
  // transfer is taken back.
  if (log_.append(encode(undo_end(line, done))) != 0) {
    stopped_ = true;
    leave(cannotWrite, {path_});
  }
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
bool Undoing::unchanged(const Record& end, const Places& at, std::size_t line) {
  platform::HostStat now;
  if (files_.facts(at.to, now) != 0) {
    leave(goneSince, {end.to, line_text(line)});
    return false;
  }
  // All three must match. An edit in place keeps the identity but normally alters size or time,
  // while a replacement usually has another identity.
  if (now.identity != end.identity || static_cast<std::uint64_t>(now.size) != end.size ||
      now.modifiedTime != end.modified) {
    leave(changedSince, {end.to, line_text(line)});
    return false;
  }
  return true;
}

bool Undoing::reverse(const Record& end, const Places& at, std::size_t line) {
  std::string n = line_text(line);
  if (end.method == "rename" && end.outcome == Outcome::Done) {
    platform::HostStat back;
    // A rename that reports success is still checked: the old name must now lead to the identity
    // recorded in the End record.
    if (files_.rename(at.to, at.from) != 0 || files_.facts(at.from, back) != 0 ||
        back.identity != end.identity) {
      leave(stepFailed, {"rename", end.to, end.from, n});
      return false;
    }
    out_.write(platform::fill(renamedBack, {end.to, end.from}));
    return true;
  }
  if (end.method == "move" && end.outcome == Outcome::Done) return move_back(end, at, n);
  // Reached by copies and by moves that kept their source, for which take_back has just found the
  // same bytes at the old name.
  if (files_.remove(at.to) != 0 || files_.taken(at.to)) {
    leave(deleteFailed, {end.to, n});
    return false;
  }
  out_.write(platform::fill(copyDeleted, {end.to}));
  return true;
}

// As a run moves a file: copied, compared and flushed before the new name goes.
bool Undoing::move_back(const Record& end, const Places& at, const std::string& n) {
  if (files_.copy(at.to, at.from) != 0) {
    leave(stepFailed, {"copy", end.to, end.from, n});
    return false;
  }
  if (files_.same_contents(at.to, at.from) != 0) {
    // Removes the copy that did not match; the file at the new name is still there and stays the
    // good one.
    files_.remove(at.from);
    leave(stepFailed, {"comparison", end.to, end.from, n});
    return false;
  }
  // Flushed before the delete below, or a power loss could take the only complete file. On failure
  // both files are kept.
  if (files_.flush_to_storage(at.from) != 0) {
    leave(copyBackFailed, {end.to, end.from, "it could not be flushed", n});
    return false;
  }
  if (files_.remove(at.to) != 0) {
    leave(copyBackFailed, {end.to, end.from, "the new name could not be deleted", n});
    return false;
  }
  out_.write(platform::fill(movedBack, {end.to, end.from}));
  return true;
}

std::string_view first_line(std::string_view text) { return text.substr(0, text.find('\n')); }

}  // namespace

int undo(platform::HostFiles& files, platform::Output& out, const std::string& path) {
  std::string text;
  platform::HostPlace place = files.place(path);
  // The text is read in full before anything is appended, so the records this undo writes are not
  // among the lines it works on.
  if (files.read(place, text) != 0) {
    out.write(platform::fill(cannotRead, {path}));
    return failureStatus;
  }
  if (!is_header(first_line(text))) {
    out.write(platform::fill(notAJournal, {path}));
    return failureStatus;
  }
  Journal journal = split_lines(text);
  auto log = files.open_append(place);
  // Ends a cut last line, or the first UndoBegin would be joined to it and both would be
  // unreadable.
  if (!log || (journal.endsCut && log->append("\n") != 0)) {
    out.write(platform::fill(cannotOpen, {path}));
    return failureStatus;
  }
  Undoing undoing(files, out, *log, path);
  undoing.report_unreadable(journal);
  undoing.take_back_all(journal);
  // Stays silent when something was tried or left alone, as those cases have printed their own
  // messages.
  if (!undoing.anything_tried() && !undoing.anything_left_alone())
    out.write(platform::fill(nothingLeft, {path}));
  return undoing.anything_left_alone() ? failureStatus : 0;
}

}  // namespace journal
