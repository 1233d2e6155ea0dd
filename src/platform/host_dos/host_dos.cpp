#include "platform/host_dos/host_dos.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/wildcard.h"
#include "platform/host_dos/directory_freshness.h"
#include "platform/host_dos/dos_resolution.h"
#include "platform/host_dos/interpreter_search.h"
#include "platform/host_dos/source_aside.h"

namespace platform {

namespace {

constexpr std::string_view noWorkingDirectory = "The working directory cannot be read";
constexpr std::string_view copyNotKept =
    "The file system of %s cannot hold the copies' %s (told once per run).\n";

// The letters of a DOS path's last component, as typed (an upper bound for
// the name DOS makes of it).
std::size_t letters_in_last_component(std::string_view path) {
  if (has_drive_prefix(path)) path.remove_prefix(2);
  std::size_t letters = 0;
  for (auto c = path.rbegin(); c != path.rend() && *c != '\\' && *c != '/'; ++c)
    letters += (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ? 1 : 0;
  return letters;
}

CopyOutcome outcome_of_host_error(int error) {
  switch (error) {
    case EEXIST:
      return CopyOutcome::Exists;
    case ENOSPC:
      return CopyOutcome::NoSpace;
    case EFBIG:
      return CopyOutcome::TooLarge;
    case EIO:
      return CopyOutcome::ReadWriteFault;
    case sourceChangedDuringCopy:
      return CopyOutcome::SourceChanged;
    case EACCES:
    case EPERM:
    case EROFS:
      return CopyOutcome::AccessDenied;
    default:
      return CopyOutcome::CreationError;
  }
}

// A component DOS would cut: a base over 8 or an extension over 3 characters.
bool longer_than_dos_name(std::string_view part) {
  std::size_t dot = part.find('.');
  if (dot == std::string_view::npos) return part.size() > 8;
  return dot > 8 || part.size() - dot - 1 > 3;
}

bool names_directory_only(std::string_view path) {
  return !path.empty() && (path.back() == '\\' || path.back() == ':');
}

std::string inside(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!names_directory_only(directory)) path.push_back('\\');
  return path.append(name);
}

// The host names below the drive's root that a link's relative text leads
// to from `folder`, ".." taken as the folder above; nothing for a text that
// climbs above the root or ends at a directory.
std::optional<std::vector<std::string>> parts_beneath(std::vector<std::string> folder,
                                                      std::string_view text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t slash = std::min(text.find('/', start), text.size());
    std::string_view part = text.substr(start, slash - start);
    if (part == "..") {
      if (folder.empty()) return std::nullopt;
      folder.pop_back();
    } else if (!part.empty() && part != ".") {
      folder.emplace_back(part);
    }
    start = slash + 1;
  }
  std::string_view last = text.substr(text.rfind('/') + 1);
  if (folder.empty() || last.empty() || last == "." || last == "..") return std::nullopt;
  return folder;
}

}  // namespace

struct HostDos::State {
  State(FileSystem& f, ProgramRunner& p, HostSystem& h, Output& o)
      : files(f),
        programs(p),
        system(h),
        out(o),
        drives(h),
        cache(f, h),
        resolver(f, drives, cache) {}
  FileSystem& files;
  ProgramRunner& programs;
  HostSystem& system;
  Output& out;
  DriveTable drives;
  DirectoryCache cache;
  Resolver resolver;
  std::uint64_t service = 0;  // counts the service calls, for one look per service

  int resolve(std::string_view path, Target& target, Lookup lookup = Lookup::Indexed,
              TargetDirectory targetDirectory = TargetDirectory::Index) {
    return resolver.resolve(path, target, service, lookup, targetDirectory);
  }
  bool names_missing_drive(std::string_view path) {
    return has_drive_prefix(path) && drives.ready() && !drives.root(dos_upper(path[0]));
  }
  std::optional<OwnInterpreter> own;
  bool everyInterpreterOwn = false;
  // The interpreter of this run, searched for and recognised at its first
  // use: a run does not look for it again per copy once it was found.
  struct Interpreter {
    std::optional<std::string> path;
    bool own = false;  // carried out in-process
  };
  std::optional<Interpreter> interpreter;
  bool inOwnRun = false;
  int ownRuns = 0;

  bool same_file(const DosLocation& a, const DosLocation& b);
  bool is_own_interpreter(const std::string& path);
  const Interpreter& interpreter_of_run();
  int run(HostDos& self, const Interpreter& found, const std::vector<std::string>& args);
  bool directory_read_only(const DosLocation& where);
  int stat(const DosLocation& where, HostStat& st) {
    HostDir dir = cache.handle(where.directoryId);
    return dir == noHostDir ? -1 : files.stat(dir, where.hostName, st);
  }
  void note_copy(const DosLocation& destination);
  void note_put_back(int dirId, const std::string& hostName);
  // What a copy could not keep, said once per run for each thing.
  void tell_copy_note(const std::string& copyPath);
  std::set<std::string> notesTold;
  void put_back_stale_once(int dirId, HostDir dir);
  int removable_file(std::string_view path, const FileFacts* found, Target& target,
                     std::string& dosName, std::string& hostName);
  int removable_entry(HostDir dir, const std::string& name, const FileFacts* found);
  bool link_names_same_file_from(const Target& destination, const std::string& text,
                                 const HostStat& named);
  bool keeps_what_it_names(HostDir fromDir, const std::string& hostName, const HostStat& named,
                           const Target& destination);
  bool holds_renamed(HostDir dir, const std::string& hostName, const HostStat& renamed);
  // The folders (device and identity) already looked at for files left aside.
  std::set<std::pair<std::uint64_t, std::uint64_t>> sweptForAsides;
};

void HostDos::State::tell_copy_note(const std::string& copyPath) {
  std::string note = files.take_copy_note();
  if (!note.empty() && notesTold.insert(note).second)
    out.write(fill(copyNotKept, {copyPath, note}));
}

// A file back under its name: a table the layer holds of its folder gains it.
void HostDos::State::note_put_back(int dirId, const std::string& hostName) {
  if (cache.freshness(dirId).listed()) cache.index(dirId).add(hostName, EntryKind::File);
  cache.note_own_change(dirId);
}

// Once per folder and run, so that a run of many moves lists it once.
void HostDos::State::put_back_stale_once(int dirId, HostDir dir) {
  HostStat st;
  if (files.stat_directory(dir, st) != 0 || !sweptForAsides.insert({st.device, st.identity}).second)
    return;
  for (const std::string& name : put_back_stale_asides(files, system, dir))
    note_put_back(dirId, name);
}

// Two names of one file: the same DOS path, or two drives mapped onto one
// directory. Identities are compared only when known.
bool HostDos::State::same_file(const DosLocation& a, const DosLocation& b) {
  if (a.hostPath == b.hostPath) return true;
  HostStat first, second;
  return stat(a, first) == 0 && stat(b, second) == 0 && first.identity != 0 &&
         first.identity == second.identity;
}

// By the file's bytes, never its name.
bool HostDos::State::is_own_interpreter(const std::string& path) {
  if (!own) return false;
  return everyInterpreterOwn || programs.file_fingerprint(path) == own->fingerprint;
}

// One that is not found is looked for again at the next use.
const HostDos::State::Interpreter& HostDos::State::interpreter_of_run() {
  if (!interpreter || !interpreter->path) {
    interpreter = Interpreter{find_interpreter(programs, system), false};
    interpreter->own = interpreter->path && is_own_interpreter(*interpreter->path);
  }
  return *interpreter;
}

// Any other interpreter is someone else: while it runs, the directories the
// layer knows may change behind its back. Our own works as its process would,
// printing to the same standard output, but through these very services: its
// changes are the layer's own, and its lookups ask the tables the layer holds
// instead of listing a folder for each name (a process of its own would).
int HostDos::State::run(HostDos& self, const Interpreter& found,
                        const std::vector<std::string>& args) {
  if (!found.own) {
    cache.before_outside_changes();
    int status = programs.run_program(*found.path, args);
    // So a large directory that copies are only read from is not listed per copy.
    cache.note_outside_changes();
    return status;
  }
  // The watch pays for itself over many copies, but closing a watch that
  // holds directories makes the kernel wait (up to some 15 ms) as the process
  // ends: more than one copy costs. So it starts with the second copy; what
  // was listed before it is listed once more under it.
  if (++ownRuns > 1) cache.watch_listed();
  inOwnRun = true;
  int status = own->run(self, out, args);
  inOwnRun = false;
  out.flush();
  return status;
}

// Root passes access(2) checks everywhere, so the directory's own write bit decides.
bool HostDos::State::directory_read_only(const DosLocation& where) {
  HostStat status;
  HostDir dir = cache.handle(where.directoryId);
  return dir != noHostDir && files.stat_directory(dir, status) == 0 && !status.writable;
}

// A copy lands in a directory the layer may hold a table of: the table gains
// the new name without a listing. One it never listed stays unlisted, so a
// one-shot copy never reads a large directory.
void HostDos::State::note_copy(const DosLocation& destination) {
  int id = destination.directoryId;
  if (!cache.freshness(id).listed()) return;
  cache.index(id).add(destination.dosName, EntryKind::File);
  cache.note_own_copy(id);
}

HostDos::HostDos(FileSystem& files, ProgramRunner& programs, HostSystem& system, Output& out)
    : state_(std::make_unique<State>(files, programs, system, out)) {}
HostDos::HostDos(Host& host, Output& out) : HostDos(host, host, host, out) {}
HostDos::~HostDos() = default;

// Every service starts here, so that each call has a number of its own and
// finds its directories afresh.
HostDos::State& HostDos::begin_service() {
  ++state_->service;
  state_->cache.release_handles();
  return *state_;
}

int HostDos::start(std::string& problem) {
  State& s = *state_;
  // Our own interpreter, carried out in-process, starts within our run: the
  // drives are the ones this run read, from the same environment.
  if (s.inOwnRun && s.drives.ready()) return 0;
  s.drives.restart();
  problem = s.system.drive_mapping_problem();
  if (!problem.empty()) return -1;
  if (s.drives.ready()) return 0;
  std::string cwd = s.system.working_directory();
  problem = cwd.empty() ? std::string(noWorkingDirectory)
                        : fill(s.system.unmapped_working_directory_message(), {cwd});
  return -1;
}

int HostDos::find_first(std::string_view pattern, SearchRecord& record) {
  State& s = begin_service();
  s.files.take_directory_failure();  // what went before is no part of this search
  Target target;
  record = SearchRecord{};
  if (s.resolve(pattern, target) != 0 || target.endsAtDirectory) return -1;
  auto fcb = fcb_template(target.lastPart);
  if (!fcb) return -1;
  record.directory = target.dirId;
  record.fcbTemplate = *fcb;
  return find_next(record);
}

int HostDos::find_next(SearchRecord& record) {
  State& s = begin_service();
  if (!s.cache.valid(record.directory)) return -1;
  DirectoryIndex* index = s.cache.fresh(record.directory, s.service);
  if (!index) return -1;
  std::optional<std::size_t> found;
  if (record.fcbTemplate.find('?') == std::string::npos) {
    // Without wildcards one name can match, and one file is handed off: a host
    // entry kept aside under that name and promoted once it was freed is not
    // the file the spec found. A probe, not a walk.
    if (record.nextSlot > 0) return -1;
    auto slot = index->slot_of(name_of_form(record.fcbTemplate));
    if (slot && *slot >= record.nextSlot && index->at(*slot).kind == EntryKind::File) found = slot;
  } else {
    found = index->next_file(record.nextSlot, record.fcbTemplate);
  }
  if (!found) return -1;
  record.name = index->at(*found).dosName;
  record.nextSlot = *found + 1;
  return 0;
}

std::optional<std::string> HostDos::search_failure() {
  std::string reason = state_->files.take_directory_failure();
  if (reason.empty()) return std::nullopt;
  return reason;
}

int HostDos::exists(std::string_view path) {
  State& s = begin_service();
  Target target;
  // A directory that no search and no rename has indexed (a copy's
  // destination) is asked name by name while a name has few spellings, so a
  // copy per file never lists the growing folder.
  bool fewSpellings = letters_in_last_component(path) <= maxProbedLetters;
  auto targetDirectory = fewSpellings ? TargetDirectory::IndexIfListed : TargetDirectory::Index;
  if (s.resolve(path, target, Lookup::Indexed, targetDirectory) != 0) {
    // A folder that may be written but not listed: the name is asked for alone.
    if (s.resolve(path, target, Lookup::Probed) != 0 || target.endsAtDirectory) return -1;
    auto name = has_wildcard(target.lastPart) ? std::nullopt : dos_name_of(target.lastPart);
    return name && s.resolver.probe(target.dirId, *name) ? 0 : -1;
  }
  if (target.endsAtDirectory) return target.trailingSeparator && !target.isRoot ? -1 : 0;
  if (!s.cache.freshness(target.dirId).listed()) {
    if (has_wildcard(target.lastPart)) return -1;
    auto name = dos_name_of(target.lastPart);
    return name && s.resolver.probe(target.dirId, *name) ? 0 : -1;
  }
  return s.resolver.holds_entry(target) ? 0 : -1;
}

// Whether a link's relative text, read from the destination's folder, names
// the file `named`: each folder on the way is opened inside the one before,
// from the drive's root, never through a link, so the text cannot lead out
// of the drive.
bool HostDos::State::link_names_same_file_from(const Target& destination, const std::string& text,
                                               const HostStat& named) {
  auto parts = parts_beneath(destination.dirParts, text);
  if (!parts) return false;
  int id = cache.root_id(resolver.root_of(destination));
  for (std::size_t i = 0; i + 1 < parts->size() && cache.valid(id); ++i)
    id = cache.child_id(id, (*parts)[i]);
  HostDir dir = cache.valid(id) ? cache.handle(id) : noHostDir;
  HostStat there;
  return dir != noHostDir && files.stat(dir, parts->back(), there) == 0 &&
         there.kind == EntryKind::File && there.device == named.device &&
         there.identity == named.identity;
}

// A symbolic link leads from where it lies: into another folder it goes as
// itself only while it names the same file from there. An absolute text
// names it from anywhere.
bool HostDos::State::keeps_what_it_names(HostDir fromDir, const std::string& hostName,
                                         const HostStat& named, const Target& destination) {
  if (!named.link) return true;
  std::optional<std::string> text = files.link_target(fromDir, hostName);
  if (!text) return false;
  if (text->starts_with('/')) return true;
  return link_names_same_file_from(destination, *text, named);
}

// Whether the entry that was renamed is at its new name, looked at through
// the descriptor of the folder it went into: another process may move that
// folder away right after the rename, and a look by its name would then miss
// a file that did arrive (or find another folder's file). A FUSE file system
// that numbers its entries by path (sshfs, unionfs-fuse) gives a file renamed
// by a link and an unlink another number: its size and time still tell it.
bool HostDos::State::holds_renamed(HostDir dir, const std::string& hostName,
                                   const HostStat& renamed) {
  HostStat there;
  if (files.stat(dir, hostName, there) != 0 || there.kind != renamed.kind ||
      there.device != renamed.device)
    return false;
  return there.identity == renamed.identity ||
         (there.size == renamed.size && there.modifiedTime == renamed.modifiedTime);
}

int HostDos::rename(std::string_view from, std::string_view to) {
  State& s = begin_service();
  Target source, destination;
  constexpr auto opened = TargetDirectory::OpenAndIndex;
  if (s.resolve(from, source, Lookup::Indexed, opened) != 0 ||
      s.resolve(to, destination, Lookup::Indexed, opened) != 0)
    return dos_error::pathNotFound;
  if (source.drive != destination.drive) return dos_error::notSameDevice;
  std::string oldName, newName;
  auto old = s.resolver.entry_of(source, oldName);
  if (!old) return dos_error::fileNotFound;
  const std::string oldHost = old->hostName;
  const EntryKind kind = old->kind;
  // A taken name is access denied, as DOS answers it, also when it was taken
  // in a race with the host's rename.
  bool inPlace = source.dirId == destination.dirId;
  if (s.resolver.entry_of(destination, newName) || newName.empty() ||
      (kind == EntryKind::Directory && !inPlace))
    return dos_error::accessDenied;
  HostDir fromDir = s.cache.handle(source.dirId), toDir = s.cache.handle(destination.dirId);
  if (fromDir == noHostDir || toDir == noHostDir) return dos_error::pathNotFound;
  // A link that would name something else from there is moved as its file
  // is moved across drives: by a copy of the file's bytes.
  HostStat renamed;
  if (int error = s.files.stat(fromDir, oldHost, renamed)) return error;
  if (!inPlace && !s.keeps_what_it_names(fromDir, oldHost, renamed, destination))
    return dos_error::notSameDevice;
  if (int error = s.files.rename_no_replace(fromDir, oldHost, toDir, newName)) {
    // Someone else may have taken the name since the table was read: the
    // table learns it, so that the caller can tell and pass the name by.
    s.cache.recheck(destination.dirId, newName);
    return error == dos_error::fileExists ? dos_error::accessDenied : error;
  }
  if (!s.holds_renamed(toDir, newName, renamed)) {
    // Done, says the host, yet the entry is not there: both tables look again.
    s.cache.recheck(source.dirId, oldHost);
    s.cache.recheck(destination.dirId, newName);
    return dos_error::notAtNewName;
  }
  if (inPlace) {
    s.cache.index(source.dirId).rename_in_place(oldName, newName);
  } else {
    s.cache.index(source.dirId).remove(oldName);
    s.cache.index(destination.dirId).add(newName, kind);
    s.cache.note_own_change(destination.dirId);
  }
  s.cache.note_own_change(source.dirId);
  return 0;
}

int HostDos::remove(std::string_view path) { return remove_checked(path, nullptr); }

int HostDos::remove_if_still(std::string_view path, const FileFacts& found) {
  return remove_checked(path, &found);
}

int HostDos::remove_checked(std::string_view path, const FileFacts* found) {
  State& s = begin_service();
  Target target;
  std::string dosName, hostName;
  if (int error = s.removable_file(path, found, target, dosName, hostName)) return error;
  HostDir dir = s.cache.handle(target.dirId);
  s.put_back_stale_once(target.dirId, dir);
  // The checks are made again on what was set aside: another process may put
  // its own file at the name between the look above and the removal.
  int refusal = 0;
  AsideRemoval removal =
      remove_through_aside(s.files, s.system, dir, hostName, [&](const std::string& aside) {
        s.cache.index(target.dirId).remove(dosName);
        s.cache.note_own_change(target.dirId);
        refusal = s.removable_entry(dir, aside, found);
        return refusal == 0;
      });
  if (removal.end == AsideEnd::Removed) return 0;
  if (removal.end == AsideEnd::PutBack) s.note_put_back(target.dirId, hostName);
  if (removal.end == AsideEnd::NotSetAside || removal.wasTheFile) return removal.code;
  return refusal;
}

// The file a removal names, as DOS checks it (a file, not read-only) and,
// when `found` is given, still that file: 0, or why it cannot go.
int HostDos::State::removable_file(std::string_view path, const FileFacts* found, Target& target,
                                   std::string& dosName, std::string& hostName) {
  if (resolve(path, target, Lookup::Indexed, TargetDirectory::OpenAndIndex) != 0)
    return dos_error::pathNotFound;
  auto entry = resolver.entry_of(target, dosName);
  if (!entry) return dos_error::fileNotFound;
  if (entry->kind != EntryKind::File) return dos_error::accessDenied;
  hostName = entry->hostName;
  HostDir dir = cache.handle(target.dirId);
  return dir == noHostDir ? dos_error::pathNotFound : removable_entry(dir, hostName, found);
}

// Read-only is the mode's owner write bit, read afresh: a chmod does not move
// the directory's stamp. Another file at the name is not the one found.
int HostDos::State::removable_entry(HostDir dir, const std::string& name, const FileFacts* found) {
  HostStat st;
  if (files.stat(dir, name, st) != 0) return dos_error::fileNotFound;
  if (st.kind != EntryKind::File || !st.writable) return dos_error::accessDenied;
  if (found && (st.device != found->device || st.identity != found->identity))
    return dos_error::fileNotFound;
  return 0;
}

SourceRemoval HostDos::remove_copied_source(std::string_view source, std::string_view copy,
                                            const FileFacts* found, std::string& keptAt, int& code,
                                            CopyComparison& comparison) {
  State& s = begin_service();
  Target target;
  std::string dosName, hostName;
  code = s.removable_file(source, found, target, dosName, hostName);
  if (code == dos_error::fileNotFound && found) return SourceRemoval::NotTheCopied;
  if (code != 0) return SourceRemoval::Failed;
  HostDir dir = s.cache.handle(target.dirId);
  s.put_back_stale_once(target.dirId, dir);
  bool copyChanged = false;
  AsideRemoval removal =
      remove_through_aside(s.files, s.system, dir, hostName, [&](const std::string& aside) {
        s.cache.index(target.dirId).remove(dosName);
        s.cache.note_own_change(target.dirId);
        bool same = aside_holds_copy(dir, aside, copy, found, comparison.afresh);
        copyChanged = !same && found && aside_is_found(s.files, dir, aside, *found);
        comparison.withSource = same || copyChanged;
        return same;
      });
  code = removal.wasTheFile || removal.end == AsideEnd::NotSetAside ? removal.code
                                                                    : dos_error::fileNotFound;
  switch (removal.end) {
    case AsideEnd::Removed:
      return SourceRemoval::Removed;
    case AsideEnd::PutBack:
      s.note_put_back(target.dirId, hostName);
      if (removal.wasTheFile) return SourceRemoval::Failed;
      if (!copyChanged) return SourceRemoval::NotTheCopied;
      code = 0;
      return SourceRemoval::CopyDiffers;
    case AsideEnd::LeftAside:
      keptAt = host_join(s.cache.host_path(target.dirId), removal.aside);
      return SourceRemoval::LeftAside;
    case AsideEnd::NotSetAside:
      break;
  }
  return SourceRemoval::Failed;
}

// Within the service that set the file aside, so that `dir` is still open.
// Read afresh, the copy's pages are dropped first: the caller has flushed it,
// and the host drops only pages already written.
bool HostDos::aside_holds_copy(HostDir dir, const std::string& aside, std::string_view copy,
                               const FileFacts* found, bool afresh) {
  DosLocation made;
  if (locate_in_service(copy, made) != 0 || !made.exists) return false;
  HostDir copyDir = state_->cache.handle(made.directoryId);
  if (copyDir == noHostDir) return false;
  if (afresh) state_->files.drop_cached_pages(copyDir, made.hostName);
  return aside_is_copy(state_->files, dir, aside, copyDir, made.hostName, found ? found->size : -1);
}

int HostDos::current_drive() {
  state_->drives.ready();
  return state_->drives.current_drive();
}

DosDate HostDos::local_date() {
  HostDate date = state_->system.local_date();
  return DosDate{date.year, date.month, date.day, date.dayOfYear};
}

std::optional<std::string> HostDos::environment(std::string_view name) {
  return state_->system.environment(std::string(name));
}

void HostDos::carry_out_in_process(OwnInterpreter own) {
  state_->own = std::move(own);
  state_->interpreter.reset();
}

void HostDos::carry_out_every_interpreter(InterpreterCode run) {
  carry_out_in_process(OwnInterpreter{0, std::move(run)});
  state_->everyInterpreterOwn = true;
}

CopyQuoting HostDos::copy_quoting() { return state_->programs.copy_quoting(); }

int HostDos::run_interpreter(std::string_view commandText) {
  State& s = *state_;
  const State::Interpreter& interpreter = s.interpreter_of_run();
  if (!interpreter.path) return -1;
  s.out.flush();
  int status = s.run(*this, interpreter, {"/c", std::string(commandText)});
  return status == 0 ? 0 : -1;
}

int HostDos::make_directory(std::string_view path) {
  State& s = begin_service();
  Target target;
  if (s.resolve(path, target, Lookup::Indexed, TargetDirectory::OpenAndIndex) != 0)
    return dos_error::pathNotFound;
  std::string dosName;
  if (s.resolver.entry_of(target, dosName)) return dos_error::fileExists;
  HostDir dir = s.cache.handle(target.dirId);
  if (dosName.empty() || dir == noHostDir) return dos_error::pathNotFound;
  if (int error = s.files.make_directory(dir, dosName)) {
    s.cache.recheck(target.dirId, dosName);
    return error;
  }
  s.cache.index(target.dirId).add(dosName, EntryKind::Directory);
  s.cache.note_own_change(target.dirId);
  return 0;
}

int HostDos::flush_to_storage(std::string_view path) {
  DosLocation where;
  // Only a file: a directory that took the name would have received the copy
  // inside it, and the caller must not take that for the copy in place.
  if (locate(path, where) != 0) return dos_error::pathNotFound;
  if (!where.exists || where.kind != EntryKind::File) return dos_error::fileNotFound;
  HostDir dir = state_->cache.handle(where.directoryId);
  if (dir == noHostDir) return dos_error::pathNotFound;
  int file = state_->files.sync(dir, where.hostName);
  int directory = state_->files.sync_directory(dir);
  // A folder that cannot be read cannot be flushed alone; its file system can.
  if (directory != 0) directory = state_->files.sync_file_system(dir, where.hostName);
  return file != 0 ? file : directory;
}

int HostDos::same_contents(std::string_view first, std::string_view second) {
  DosLocation a, b;
  begin_service();
  if (locate_in_service(first, a) != 0 || !a.exists || locate_in_service(second, b) != 0 ||
      !b.exists)
    return -1;
  HostDir firstDir = state_->cache.handle(a.directoryId);
  HostDir secondDir = state_->cache.handle(b.directoryId);
  if (firstDir == noHostDir || secondDir == noHostDir) return -1;
  state_->files.drop_cached_pages(secondDir, b.hostName);
  return state_->files.same_contents(firstDir, a.hostName, secondDir, b.hostName) == 0 ? 0 : -1;
}

int HostDos::file_facts(std::string_view path, FileFacts& facts) {
  DosLocation where;
  HostStat st;
  if (locate(path, where) != 0) return dos_error::pathNotFound;
  if (!where.exists) return dos_error::fileNotFound;
  HostDir dir = state_->cache.handle(where.directoryId);
  if (dir == noHostDir) return dos_error::pathNotFound;
  // A drive's root is the directory itself: it has no name in a parent.
  int status = where.hostName.empty() ? state_->files.stat_directory(dir, st)
                                      : state_->files.stat(dir, where.hostName, st);
  if (status != 0) return dos_error::fileNotFound;
  facts = FileFacts{
      st.kind == EntryKind::File, st.device,      st.identity, st.size,  st.modifiedTime,
      st.statusChangeTime,        st.permissions, st.owner,    st.group, st.permissionsKept,
      st.ownedByProcess};
  return 0;
}

int HostDos::locate(std::string_view path, DosLocation& where) {
  begin_service();
  return locate_in_service(path, where);
}

// Within one service, so that a caller that locates two paths uses the
// directories both were found in.
int HostDos::locate_in_service(std::string_view path, DosLocation& where) {
  State& s = *state_;
  Target target;
  where = DosLocation{};
  // Probed, so that a one-shot caller (the interpreter) never lists and
  // indexes a large directory.
  if (s.resolve(path, target, Lookup::Probed) != 0) return -1;
  const std::string& root = s.resolver.root_of(target);
  const std::string& dirHost = s.cache.host_path(target.dirId);
  if (target.endsAtDirectory) {
    where.hostPath = dirHost;
    where.exists = true;
    where.kind = EntryKind::Directory;
    if (target.isRoot) {
      where.hostDirectory = root;
      where.directoryId = target.dirId;
    } else {
      Target parent = target;
      parent.dirParts.pop_back();
      where.hostDirectory = join_parts(root, parent.dirParts);
      where.directoryId = s.resolver.directory_id(parent);
      where.hostName = target.dirParts.back();
      where.dosName = visible_dos_name(target.dirParts.back()).value_or("");
    }
    return 0;
  }
  if (has_wildcard(target.lastPart)) return -1;
  auto dosName = dos_name_of(target.lastPart);
  if (!dosName) return -1;
  where.hostDirectory = dirHost;
  where.directoryId = target.dirId;
  where.dosName = *dosName;
  auto entry = s.resolver.lookup(target.dirId, *dosName, s.service);
  where.hostName = entry ? entry->name : *dosName;
  where.hostPath = host_join(dirHost, where.hostName);
  where.exists = entry.has_value();
  if (entry) where.kind = entry->kind;
  return 0;
}

CopyResult HostDos::copy_file(std::string_view from, std::string_view to) {
  State& s = begin_service();
  s.files.take_directory_failure();  // what went before is no part of this copy
  CopyResult result = copy_in_service(from, to);
  if (result.outcome != CopyOutcome::NoSource && result.outcome != CopyOutcome::NoPath)
    return result;
  std::string reason = s.files.take_directory_failure();
  if (reason.empty()) return result;
  return CopyResult{CopyOutcome::FolderUnreadable, result.subject + " (" + reason + ")"};
}

CopyResult HostDos::copy_in_service(std::string_view from, std::string_view to) {
  State& s = *state_;
  auto refused = [](CopyOutcome outcome, std::string_view subject = {}) {
    return CopyResult{outcome, std::string(subject)};
  };
  if (s.names_missing_drive(from)) return refused(CopyOutcome::NoDrive, from.substr(0, 2));
  DosLocation source;
  if (locate_in_service(from, source) != 0 || !source.exists || source.kind != EntryKind::File)
    return refused(CopyOutcome::NoSource, from);
  if (s.names_missing_drive(to)) return refused(CopyOutcome::NoDrive, to.substr(0, 2));
  std::string shownPath(to);
  DosLocation target;
  if (locate_in_service(shownPath, target) != 0) return refused(CopyOutcome::NoPath, to);
  if (target.exists && target.kind == EntryKind::Directory) {
    shownPath = inside(to, source.dosName);
    if (locate_in_service(shownPath, target) != 0) return refused(CopyOutcome::NoPath, to);
  }
  if (target.exists) {
    if (s.same_file(source, target)) return refused(CopyOutcome::SameFile);
    // Never replace: the caller relies on a destination that did not exist.
    return refused(CopyOutcome::Exists, shownPath);
  }
  if (s.directory_read_only(target)) return refused(CopyOutcome::ReadOnlyDirectory);
  HostDir fromDir = s.cache.handle(source.directoryId), toDir = s.cache.handle(target.directoryId);
  if (fromDir == noHostDir || toDir == noHostDir) return refused(CopyOutcome::NoPath, to);
  int error = s.files.copy_file_no_replace(fromDir, source.hostName, toDir, target.hostName);
  if (error > 0 && outcome_of_host_error(error) == CopyOutcome::CreationError)
    return refused(CopyOutcome::HostRefused, shownPath + " (" + std::strerror(error) + ")");
  if (error != 0) return refused(outcome_of_host_error(error), shownPath);
  s.note_copy(target);
  s.tell_copy_note(shownPath);
  return CopyResult{};
}

std::optional<std::string> HostDos::host_path(std::string_view path) {
  DosLocation where;
  if (locate(path, where) != 0) return std::nullopt;
  return where.hostPath;
}

// Walks the typed components as DOS would, each directory found by probing;
// a host directory is listed only for a component that DOS would cut.
std::optional<std::string> HostDos::uncut_host_component(std::string_view path) {
  State& s = begin_service();
  DosPath parsed = parse_dos_path(path);
  if (!s.drives.ready() || !parsed.valid) return std::nullopt;
  if (std::none_of(parsed.parts.begin(), parsed.parts.end(), longer_than_dos_name))
    return std::nullopt;
  char drive = parsed.drive ? parsed.drive : static_cast<char>('A' + s.drives.current_drive() - 1);
  const auto& root = s.drives.root(drive);
  if (!root) return std::nullopt;
  Target at;
  at.drive = drive;
  std::vector<std::string>& dirParts = at.dirParts;
  dirParts = parsed.rooted ? std::vector<std::string>() : s.drives.current_parts(drive);
  for (const std::string& part : parsed.parts) {
    // No DOS name holds a ':', and on Windows one names a stream of a file:
    // such a part is never looked up on the host, and the services refuse the
    // path as they refuse every other invalid name.
    if (part.find(':') != std::string::npos) return std::nullopt;
    if (part == "." || part == "..") {
      if (part == ".." && dirParts.empty()) return std::nullopt;
      if (part == "..") dirParts.pop_back();
      continue;
    }
    int dirId = s.resolver.directory_id(at);
    if (longer_than_dos_name(part) && !has_wildcard(part) &&
        s.resolver.holds_host_name(dirId, part))
      return part;
    // A pattern whose text DOS would cut names other files than the host
    // entries it matches as typed.
    if (longer_than_dos_name(part) && has_wildcard(part))
      return s.resolver.host_name_matching(dirId, part);
    auto dosName = dos_name_of(part);
    auto entry = dosName ? s.resolver.probe(dirId, *dosName) : std::nullopt;
    if (!entry || entry->kind != EntryKind::Directory) return std::nullopt;
    dirParts.push_back(entry->name);
  }
  return std::nullopt;
}

bool HostDos::climbs_above_root(std::string_view path) {
  State& s = *state_;
  DosPath parsed = parse_dos_path(path);
  if (!s.drives.ready() || !parsed.valid) return false;
  char drive = parsed.drive ? parsed.drive : static_cast<char>('A' + s.drives.current_drive() - 1);
  std::size_t depth = parsed.rooted ? 0 : s.drives.current_parts(drive).size();
  for (const std::string& part : parsed.parts) {
    if (part == "..") {
      if (depth == 0) return true;
      --depth;
    } else if (part != ".") {
      ++depth;
    }
  }
  return false;
}

}  // namespace platform
