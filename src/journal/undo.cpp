#include "journal/undo.h"

#include <map>
#include <optional>
#include <set>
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
    "Left alone: an undo was stopped while it took back line %s; check %s and %s, and %s beside "
    "it.\n";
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
constexpr std::string_view onlyCopy =
    "Left alone: %s may be the only copy left: %s is gone or differs (line %s).\n";

constexpr std::string_view asidePrefix = ".vornikat-undo-";

using Key = std::pair<std::string, std::uint64_t>;  // a run and a number in it

struct Line {
  std::size_t number = 0;  // from 1
  std::optional<Record> record;
};

struct Journal {
  std::vector<Line> lines;
  bool endsCut = false;
};

std::string line_text(std::size_t number) { return std::to_string(number); }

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

Key key_of(const Record& r) { return {r.run, r.sequence}; }

platform::HostStat made_file(const Record& end) {
  platform::HostStat made;
  made.kind = platform::EntryKind::File;
  made.device = end.device;
  made.identity = end.identity;
  made.size = static_cast<std::int64_t>(end.size);
  made.modifiedTime = end.modified;
  return made;
}

// What the journal holds, paired: a Begin with the End of its run and number,
// an UndoBegin with its UndoEnd, wherever other runs' records fall between.
struct Pairing {
  std::vector<const Line*> ends;         // of complete transfers, in journal order
  std::vector<const Line*> unfinished;   // Begins without an End
  std::vector<const Line*> undoStopped;  // UndoBegins without an UndoEnd
  std::map<Key, std::size_t> endLine;
  std::set<Key> takenBack;
};

Pairing pair_records(const Journal& journal) {
  Pairing p;
  std::set<Key> begun, ended, undoEnded;
  for (const Line& line : journal.lines) {
    if (!line.record) continue;
    const Record& r = *line.record;
    if (r.kind == RecordKind::Begin) begun.insert(key_of(r));
    if (r.kind == RecordKind::End && begun.count(key_of(r)) && ended.insert(key_of(r)).second) {
      p.ends.push_back(&line);
      p.endLine[key_of(r)] = line.number;
    }
    if (r.kind == RecordKind::UndoEnd) undoEnded.insert(key_of(r));
    if (r.kind == RecordKind::UndoEnd && r.outcome == Outcome::Done)
      p.takenBack.insert({r.undoesRun, r.undoes});
  }
  for (const Line& line : journal.lines) {
    if (!line.record) continue;
    const Record& r = *line.record;
    if (r.kind == RecordKind::Begin && !ended.count(key_of(r))) p.unfinished.push_back(&line);
    if (r.kind == RecordKind::UndoBegin && !undoEnded.count(key_of(r)))
      p.undoStopped.push_back(&line);
  }
  return p;
}

class Undoing {
 public:
  Undoing(platform::HostFiles& files, platform::Output& out, platform::AppendFile& log,
          std::string path)
      : files_(files), out_(out), log_(log), path_(std::move(path)), run_(new_run_id()) {}

  void report_unreadable(const Journal& journal);
  void take_back_all(const Journal& journal);
  bool anything_left_alone() const { return leftAlone_; }
  bool anything_tried() const { return tried_; }

 private:
  // The directories of a record's two names, each opened once, from its
  // drive's root, for all the checks and steps of its reversal.
  struct Places {
    platform::HostPlace from;
    platform::HostPlace to;
  };
  void report_stopped(const Pairing& pairing);
  void take_back(const Record& end, std::size_t line);
  bool reachable(const std::string& path, platform::DrivePlaceProblem problem, std::size_t line);
  bool unchanged(const Record& end, const Places& at, std::size_t line);
  bool one_file(const Places& at);
  bool reverse(const Record& end, const Places& at, const std::string& n);
  bool rename_back(const Record& end, const Places& at, const std::string& n);
  bool remove_made(const Record& end, const platform::HostPlace& at, const std::string& n);
  bool move_back(const Record& end, const Places& at, const std::string& n);
  bool journal(const Record& record);
  Record reversal(RecordKind kind, const Record& end);
  std::string aside_name() const { return std::string(asidePrefix) + run_; }
  void leave(std::string_view pattern, std::initializer_list<std::string_view> args) {
    out_.write(platform::fill(pattern, args));
    leftAlone_ = true;
  }

  platform::HostFiles& files_;
  platform::Output& out_;
  platform::AppendFile& log_;
  std::string path_;
  std::string run_;
  std::uint64_t sequence_ = 0;
  bool leftAlone_ = false;
  bool tried_ = false;
  bool stopped_ = false;  // the journal cannot take the undo's records
};

void Undoing::report_unreadable(const Journal& journal) {
  for (const Line& line : journal.lines) {
    if (line.record) continue;
    bool last = &line == &journal.lines.back();
    leave(last && journal.endsCut ? cutLine : unreadableLine, {line_text(line.number)});
  }
}

void Undoing::report_stopped(const Pairing& pairing) {
  for (const Line* line : pairing.unfinished) {
    const Record& r = *line->record;
    leave(interrupted, {r.method, shown(r.from), shown(r.to), line_text(line->number)});
  }
  for (const Line* line : pairing.undoStopped) {
    const Record& r = *line->record;
    auto end = pairing.endLine.find({r.undoesRun, r.undoes});
    std::size_t undone = end == pairing.endLine.end() ? line->number : end->second;
    std::string aside = std::string(asidePrefix) + r.run;
    leave(interruptedUndo, {line_text(undone), shown(r.to), shown(r.from), shown(aside)});
  }
}

void Undoing::take_back_all(const Journal& journal) {
  Pairing pairing = pair_records(journal);
  report_stopped(pairing);
  for (auto it = pairing.ends.rbegin(); it != pairing.ends.rend() && !stopped_; ++it) {
    const Line& line = **it;
    if (line.record->outcome == Outcome::NotMade || pairing.takenBack.count(key_of(*line.record)))
      continue;
    take_back(*line.record, line.number);
  }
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

void Undoing::take_back(const Record& end, std::size_t line) {
  tried_ = true;
  platform::DrivePlaceProblem fromProblem, toProblem;
  Places at{files_.drive_place(end.from, fromProblem), files_.drive_place(end.to, toProblem)};
  if (!reachable(end.from, fromProblem, line) || !reachable(end.to, toProblem, line) ||
      !unchanged(end, at, line))
    return;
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
                        std::size_t line) {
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
  return files_.facts(at.from, from) == 0 && files_.facts(at.to, to) == 0 &&
         from.device == to.device && from.identity == to.identity;
}

// The file at the new name is still the one the run made.
bool Undoing::unchanged(const Record& end, const Places& at, std::size_t line) {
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
  switch (files_.remove_if_same(at, made_file(end), aside_name())) {
    case platform::CheckedStep::Done:
      return true;
    case platform::CheckedStep::NotTheFile:
      leave(changedSince, {shown(end.to), n});
      return false;
    case platform::CheckedStep::LeftAside:
      leave(leftAside,
            {shown(end.to), shown(end.to.substr(0, end.to.rfind('/') + 1) + aside_name()), n});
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
    if (copySeen) files_.remove_if_same(at.from, copied, aside_name());
    leave(stepFailed, {"comparison", shown(end.to), shown(end.from), n});
    return false;
  }
  if (files_.flush_to_storage(at.from) != 0) {
    leave(copyBackFailed, {shown(end.to), shown(end.from), "it could not be flushed", n});
    return false;
  }
  if (!remove_made(end, at.to, n)) {
    if (copySeen) files_.remove_if_same(at.from, copied, aside_name());
    return false;
  }
  out_.write(platform::fill(movedBack, {shown(end.to), shown(end.from)}));
  return true;
}

std::string_view first_line(std::string_view text) { return text.substr(0, text.find('\n')); }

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

// The journal's text when it may steer an undo; one message and nothing when not.
std::optional<std::string> read_journal(platform::HostFiles& files, const platform::HostPlace& at,
                                        platform::Output& out, const std::string& path) {
  std::string text;
  platform::HostStat before, after;
  std::string_view why = !at.opened()                        ? noFolder
                         : files.facts(at, before) != 0      ? cannotRead
                         : !untrusted(files, before).empty() ? untrusted(files, before)
                         : files.read(at, text) != 0         ? cannotRead
                         : !is_header(first_line(text))      ? notAJournal
                         : files.facts(at, after) != 0       ? cannotRead
                         : !same_entry(before, after)        ? changedWhileRead
                                                             : std::string_view();
  if (why.empty()) return text;
  out.write(platform::fill(why, {path}));
  return std::nullopt;
}

}  // namespace

int undo(platform::HostFiles& files, platform::Output& out, const std::string& path) {
  platform::HostPlace place = files.place(path);
  std::optional<std::string> text = read_journal(files, place, out, path);
  if (!text) return failureStatus;
  Journal journal = split_lines(*text);
  auto log = files.open_append(place);
  if (!log || (journal.endsCut && log->append("\n") != 0)) {
    out.write(platform::fill(cannotOpen, {path}));
    return failureStatus;
  }
  Undoing undoing(files, out, *log, path);
  undoing.report_unreadable(journal);
  undoing.take_back_all(journal);
  if (!undoing.anything_tried() && !undoing.anything_left_alone())
    out.write(platform::fill(nothingLeft, {path}));
  return undoing.anything_left_alone() ? failureStatus : 0;
}

}  // namespace journal
