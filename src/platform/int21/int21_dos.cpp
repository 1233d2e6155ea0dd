/*
 * Carries out the program's file services through DOS calls. A path first goes through admit(),
 * which applies the program's own rules and makes the zero-terminated copy DOS needs; a path
 * refused there gives -1 rather than a DOS code. The call's result then goes through after_call(),
 * which turns a critical error noted by the INT 24h handler into a printed line and a failure. The
 * break and critical flags are globals shared with the start-up file, and searches and the size
 * lookup take turns with DOS's single transfer area.
 */
#include "platform/int21/int21_dos.h"

#include <algorithm>

#include "platform/dos/dos_errors.h"
#include "platform/int21/calls.h"
#include "platform/int21/runtime/runtime.h"

namespace platform {

namespace {

constexpr std::string_view memoryMessage = "Out of memory: the run ends before the next file.\n";
constexpr std::string_view criticalMessage = "Drive %c: %s; the call failed.\n";
constexpr std::uint8_t memoryStatus = 8;

constexpr std::uint16_t attributeReadOnly = 0x01;
constexpr std::uint16_t attributeHidden = 0x02;
constexpr std::uint16_t attributeSystem = 0x04;
constexpr std::uint16_t attributeDirectory = 0x10;
constexpr std::uint16_t attributeVolume = 0x08;
constexpr std::uint16_t attributeDevice = 0x40;
// Offsets into the area DOS fills on a successful find: the attribute byte, the four-byte size and
// the zero-terminated name.
constexpr std::size_t foundAttribute = 0x15;
constexpr std::size_t foundSize = 0x1A;
constexpr std::size_t foundName = 0x1E;
constexpr int invalidFunction = 1;

std::string_view critical_text(std::uint8_t code) {
  switch (code) {
    case 0:
      return "the disk is write-protected";
    case 2:
      return "the drive is not ready";
    case 0x0C:
      return "the disk cannot be read (general failure)";
    default:
      return "a critical error";
  }
}

bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Counts from 1, and a leap year adds its day only from March on: 1 March is 59 + 1 + 1 = 61 in
// 2024 and 60 in 2023. `month` must be 1 to 12, as it indexes the table.
int day_of_year(int year, int month, int day) {
  constexpr int daysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  return daysBefore[month - 1] + day + (month > 2 && leap(year) ? 1 : 0);
}

// The depth of the current directory of the path's drive (0 for A's root ...).
int current_depth(const DosPath& path) {
  char directory[64] = {};
  // Drive C becomes 3; 0 asks DOS about the default drive.
  int drive = path.drive ? path.drive - 'A' + 1 : 0;
  // With the directory unknown the depth counts as 0, so a relative path that starts with ".." is
  // refused.
  if (int21::current_directory(drive, directory) != 0) return 0;
  return int21::depth_of(directory);
}

// A drive's root ("C:\", "\") or a drive alone ("D:", its current directory).
bool names_drive_directory(const DosPath& path) { return path.parts.empty(); }

// 4B00h's parameter block: the environment to copy (0: the program's own),
// the command tail (in the data segment) and the two FCBs (the PSP's), each
// as offset and segment.
struct ExecBlock {
  // DOS reads these words by position, so their order and the packing must stay as they are.
  std::uint16_t environment = 0;
  std::uint16_t tailOffset, tailSegment;
  std::uint16_t fcb1Offset, fcb1Segment;
  std::uint16_t fcb2Offset, fcb2Segment;
} __attribute__((packed));

}  // namespace

Int21Dos::Int21Dos(Output& out, std::string environmentBlock)
    : out_(out), environment_(std::move(environmentBlock)) {}

int Int21Dos::start(std::string&) { return 0; }

// The current directory is asked for only when the path is relative to it. `text` is left alone
// when the path is refused.
bool Int21Dos::admit(std::string_view path, int21::PathUse use, std::string& text) {
  DosPath parsed = parse_dos_path(path);
  int depth = int21::needs_current_depth(parsed) ? current_depth(parsed) : 0;
  if (!int21::passes_dos_rules(parsed, use, depth)) return false;
  text.assign(path);
  return true;
}

// Wrap this directly around a DOS call: the flag stays set until it is read here, so a skipped
// check would blame a later call. A call that claimed success becomes -1 when a critical error was
// seen, while an error code is kept.
int Int21Dos::after_call(int status) {
  if (!vornikat_critical_seen) return status;
  vornikat_critical_seen = 0;
  char drive = static_cast<char>('A' + vornikat_critical_drive);
  out_.write(
      fill(criticalMessage, {std::string_view(&drive, 1), critical_text(vornikat_critical_code)}));
  return status == 0 ? -1 : status;
}

// The line is flushed before the program ends, so it does not stay behind in the output buffer.
void Int21Dos::stop_if_asked() {
  if (!int21::memory_reserve_used()) return;
  out_.write(memoryMessage);
  out_.flush();
  int21::end_program(memoryStatus);
}

// Takes the status of the find that filled the record and steps past device and volume entries
// with further finds. The transfer area must still be the record's own, as those finds continue
// from it.
int Int21Dos::read_found(SearchRecord& record, int status) {
  // Attribute 0 finds files only; a device name never gets this far.
  while (status == 0 &&
         (record.transferArea[foundAttribute] & (attributeDevice | attributeVolume)) != 0)
    status = after_call(int21::find_next());
  if (status != 0) return -1;
  record.name.assign(&record.transferArea[foundName]);
  // A name without an extension is "README", never "README." (as some DOS
  // emulations give it).
  if (!record.name.empty() && record.name.back() == '.') record.name.pop_back();
  return 0;
}

int Int21Dos::find_first(std::string_view pattern, SearchRecord& record) {
  stop_if_asked();
  record = SearchRecord{};
  std::string text;
  if (!admit(pattern, int21::PathUse::Search, text)) return -1;
  // DOS keeps its place in the search inside this area, so the same record must be given to
  // find_next().
  int21::set_transfer_area(record.transferArea.data());
  return read_found(record, after_call(int21::find_first(text.c_str(), 0)));
}

int Int21Dos::find_next(SearchRecord& record) {
  stop_if_asked();
  // Another call (the interpreter's own search) may have moved the transfer area.
  int21::set_transfer_area(record.transferArea.data());
  return read_found(record, after_call(int21::find_next()));
}

int Int21Dos::exists(std::string_view path) {
  std::string text;
  if (!admit(path, int21::PathUse::Any, text)) return -1;
  DosPath parsed = parse_dos_path(path);
  // A root or a bare drive has no name to look up, so asking for the drive's current directory
  // shows whether the drive answers.
  if (names_drive_directory(parsed)) {
    char directory[64];
    int drive = parsed.drive ? parsed.drive - 'A' + 1 : 0;
    return after_call(int21::current_directory(drive, directory)) == 0 ? 0 : -1;
  }
  // A path such as "C:\X\" passes the rules for Any but counts as absent, even when X is a
  // directory.
  if (parsed.trailingSeparator) return -1;
  std::uint16_t attributes = 0;
  return after_call(int21::get_attributes(text.c_str(), attributes)) == 0 ? 0 : -1;
}

int Int21Dos::rename(std::string_view from, std::string_view to) {
  std::string source, destination;
  if (!admit(from, int21::PathUse::Name, source) || !admit(to, int21::PathUse::Name, destination))
    return -1;
  // The result may be -1, a DOS error code, or notAtNewName when DOS reports success but the new
  // name is not found.
  if (int error = after_call(int21::rename(source.c_str(), destination.c_str()))) return error;
  // DOS gives no handle of a directory to look through; one program alone
  // changes its drives, so the new name is looked at by its path.
  return exists(to) == 0 ? 0 : dos_error::notAtNewName;
}

int Int21Dos::remove(std::string_view path) {
  std::string text;
  if (!admit(path, int21::PathUse::Name, text)) return -1;
  // DOS refuses to delete a read-only file; not every DOS emulation does.
  std::uint16_t attributes = 0;
  if (int error = after_call(int21::get_attributes(text.c_str(), attributes))) return error;
  // The mask is 01h + 10h + 08h = 19h: a file with attributes 21h is refused for its read-only
  // bit, one with 20h goes on to the delete.
  if ((attributes & (attributeReadOnly | attributeDirectory | attributeVolume)) != 0)
    return dos_error::accessDenied;
  return after_call(int21::remove(text.c_str()));
}

// DOS counts from 0 and the callers here from 1, so A is 1, matching the `drive - 'A' + 1` used
// for a path with a drive.
int Int21Dos::current_drive() { return int21::current_drive() + 1; }

DosDate Int21Dos::local_date() {
  int year, month, day;
  int21::get_date(year, month, day);
  return DosDate{year, month, day, day_of_year(year, month, day)};
}

std::optional<std::string> Int21Dos::environment(std::string_view name) {
  std::string_view rest = environment_;
  while (!rest.empty()) {
    std::string_view entry = rest.substr(0, rest.find('\0'));
    // The zero byte is skipped only if there is one, so a last entry without it still ends the
    // loop.
    rest.remove_prefix(entry.size() + (entry.size() < rest.size() ? 1 : 0));
    // The "=" must follow the name directly, so "PATH" does not match "PATHX=1". Letter case
    // counts.
    if (entry.size() > name.size() && entry[name.size()] == '=' &&
        entry.substr(0, name.size()) == name)
      return std::string(entry.substr(name.size() + 1));
  }
  return std::nullopt;
}

bool Int21Dos::is_file(const std::string& path) {
  std::uint16_t attributes = 0;
  if (after_call(int21::get_attributes(path.c_str(), attributes)) != 0) return false;
  return (attributes & (attributeDirectory | attributeVolume)) == 0;
}

std::optional<std::string> Int21Dos::find_interpreter() {
  auto comspec = environment("COMSPEC");
  if (comspec && !comspec->empty() && is_file(*comspec)) return comspec;
  const std::string name = "COMMAND.COM";
  if (is_file(name)) return name;
  // `path` is a view into this string, which therefore has to outlive the loop.
  const std::string list = environment("PATH").value_or("");
  std::string_view path = list;
  while (!path.empty()) {
    std::string directory(path.substr(0, path.find(';')));
    path.remove_prefix(std::min(path.size(), directory.size() + 1));
    if (directory.empty()) continue;
    // "C:\DOS" needs a separator before the name; "D:" gets none, because "D:COMMAND.COM" means
    // the current directory of D.
    if (directory.back() != '\\' && directory.back() != ':') directory.push_back('\\');
    if (is_file(directory + name)) return directory + name;
  }
  return std::nullopt;
}

int Int21Dos::run_interpreter(std::string_view commandText) {
  if (commandText.size() > maxCommandText) return -1;
  auto interpreter = find_interpreter();
  if (!interpreter) return -1;
  // Text still buffered must reach DOS before the interpreter prints, or the output would appear
  // out of order.
  out_.flush();
  // The tail: its length, " /C text", CR; 4 + 121 characters fit DOS's 126.
  std::string tail(1, '\0');
  tail.append(" /C ").append(commandText).push_back('\r');
  // The count leaves out itself and the CR: "COPY A B" makes a tail of 1 + 4 + 8 + 1 = 14 bytes
  // and a length of 12.
  tail[0] = static_cast<char>(tail.size() - 2);
  std::uint16_t psp = int21::psp_segment();
  // The block holds the bare address of the tail's characters, so `tail` must not change or go
  // away until the interpreter has ended.
  ExecBlock block{0, int21::offset_of(tail.data()), int21::data_segment(), 0x5C, psp, 0x6C, psp};
  int error = after_call(vornikat_exec(interpreter->c_str(), &block));
  if (error != 0) return -1;
  // The high byte tells how the child ended, the low byte is its exit code. 0100h therefore marks
  // a break and still returns 0 here.
  int status = int21::child_status();
  // Ended by Ctrl-C: the run stops before the next file.
  if ((status >> 8) == 1) vornikat_break_seen = 1;
  return (status & 0xFF) == 0 ? 0 : -1;
}

int Int21Dos::flush_to_storage(std::string_view path) {
  std::string text;
  if (!admit(path, int21::PathUse::Name, text) || !is_file(text)) return -1;
  std::uint16_t handle = 0;
  if (int error = after_call(int21::open_for_reading(text.c_str(), handle))) return error;
  int committed = after_call(int21::commit(handle));
  int21::close(handle);
  // Before DOS 3.3 there is no commit; a disk reset writes every buffer.
  int21::reset_disk();
  // Error 1 means this DOS does not know the commit call; the reset has then done the work, so it
  // counts as success. Other errors are passed on.
  return committed == invalidFunction ? 0 : committed;
}

int Int21Dos::file_facts(std::string_view path, FileFacts& facts) {
  facts = FileFacts{};
  if (exists(path) != 0) return -1;
  DosPath parsed = parse_dos_path(path);
  facts.device =
      static_cast<std::uint64_t>(parsed.drive ? parsed.drive - 'A' + 1 : current_drive());
  std::string text(path);
  // A directory or a drive succeeds too, with isFile false and only the device filled in.
  if (!is_file(text)) return 0;
  // The size from a search of the name alone, in a transfer area of its own.
  std::array<char, 43> area{};
  // A search in progress is not lost, since find_next() puts its own record's area back. Hidden
  // and system files are asked for because a plain search would miss them.
  int21::set_transfer_area(area.data());
  if (after_call(int21::find_first(text.c_str(), attributeHidden | attributeSystem)) != 0)
    return -1;
  facts.isFile = true;
  std::uint32_t size = 0;
  // The size is stored low byte first, so it is built from the top byte down: 00 02 00 00 gives
  // 200h, or 512.
  for (int i = 3; i >= 0; --i)
    size = (size << 8) | static_cast<unsigned char>(area[foundSize + static_cast<std::size_t>(i)]);
  facts.size = size;
  return 0;
}

CopyResult Int21Dos::copy_file(std::string_view, std::string_view) {
  return CopyResult{CopyOutcome::CreationError, {}};
}

std::optional<std::string> Int21Dos::uncut_host_component(std::string_view) { return std::nullopt; }

bool Int21Dos::climbs_above_root(std::string_view path) {
  DosPath parsed = parse_dos_path(path);
  int depth = int21::needs_current_depth(parsed) ? current_depth(parsed) : 0;
  return int21::climbs_above_root(parsed, depth);
}

CopyQuoting Int21Dos::copy_quoting() { return CopyQuoting::Bare; }

}  // namespace platform
