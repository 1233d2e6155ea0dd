#include "interpreter/interpreter.h"

#include <cerrno>
#include <string>
#include <string_view>

#include "interpreter/command_tail.h"
#include "platform/dos.h"
#include "platform/dos_names.h"

namespace interpreter {

namespace {

using platform::DosLocation;
using platform::EntryKind;
using platform::fill;

constexpr std::string_view runSwitch = "/c";
constexpr std::string_view usageLine = "Runs one command: command.com /c COPY source destination\n";
constexpr std::string_view badCommand = "Bad command or file name\n";
constexpr std::string_view invalidSwitch = "Invalid switch - %s\n";
constexpr std::string_view invalidParameter = "Invalid parameter - %s\n";
constexpr std::string_view invalidParameterCount = "Invalid number of parameters\n";
constexpr std::string_view invalidDrive = "Invalid drive - %s\n";  // names the drive as typed
constexpr std::string_view fileNotFound = "File not found - %s\n";
constexpr std::string_view pathNotFound = "Path not found - %s\n";
constexpr std::string_view ontoItself = "File cannot be copied onto itself\n";
constexpr std::string_view fileExists = "File exists - %s\n";
constexpr std::string_view accessDenied = "Access denied\n";
constexpr std::string_view insufficientSpace = "Insufficient disk space\n";
constexpr std::string_view fileTooLarge = "File too large\n";
constexpr std::string_view readWriteFault = "Read or write fault\n";
constexpr std::string_view creationError = "File creation error\n";
constexpr std::string_view sourceChanged = "Source changed while it was copied\n";
constexpr std::string_view filesCopied = "%s File(s) copied\n";
constexpr std::size_t countWidth = 9;

using platform::dos_upper;

// Control characters are shown as ^X so that a message stays on one line.
std::string shown(std::string_view text) {
  std::string result;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
      result.push_back('^');
      result.push_back(static_cast<char>(byte + '@'));
    } else {
      result.push_back(c);
    }
  }
  return result;
}

std::string copied_line(int count) {
  std::string number = std::to_string(count);
  std::string padded(number.size() < countWidth ? countWidth - number.size() : 0, ' ');
  return fill(filesCopied, {padded + number});
}

int fail(platform::Output& out, std::string_view message) {
  out.write(message);
  out.write(copied_line(0));
  return 1;
}

int fail(platform::Output& out, std::string_view pattern, std::string_view name) {
  return fail(out, fill(pattern, {shown(name)}));
}

std::string_view tail_message(TailProblem problem) {
  switch (problem) {
    case TailProblem::Switch:
      return invalidSwitch;
    case TailProblem::OperandCount:
      return invalidParameterCount;
    default:
      return invalidParameter;
  }
}

// Text for the failure of the host's copy, an errno value.
std::string_view copy_error_message(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return insufficientSpace;
    case EFBIG:
      return fileTooLarge;
    case EIO:
      return readWriteFault;
    case EACCES:
    case EPERM:
    case EROFS:
      return accessDenied;
    case platform::sourceChangedDuringCopy:
      return sourceChanged;
    default:
      return creationError;
  }
}

struct Copy {
  platform::Host& host;
  platform::Output& out;
  platform::DosServices& dos;
};

bool names_missing_drive(platform::Host& host, std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && !host.drive_root(dos_upper(path[0]));
}

bool names_directory_only(std::string_view path) {
  return !path.empty() && (path.back() == '\\' || path.back() == ':');
}

std::string inside(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!names_directory_only(directory)) path.push_back('\\');
  return path.append(name);
}

// The source must be an existing ordinary file of the DOS view.
int locate_source(Copy& copy, std::string_view typed, DosLocation& where) {
  if (names_missing_drive(copy.host, typed))
    return fail(copy.out, invalidDrive, typed.substr(0, 2));
  if (copy.dos.locate(typed, where) != 0 || !where.exists || where.kind != EntryKind::File) {
    return fail(copy.out, fileNotFound, typed);
  }
  return 0;
}

// A destination naming a directory receives the file under the source's name;
// dosPath is the destination as shown in messages.
int locate_destination(Copy& copy, std::string_view typed, const DosLocation& source,
                       DosLocation& where, std::string& dosPath) {
  if (names_missing_drive(copy.host, typed))
    return fail(copy.out, invalidDrive, typed.substr(0, 2));
  dosPath = typed;
  if (copy.dos.locate(dosPath, where) != 0) return fail(copy.out, pathNotFound, typed);
  if (!where.exists || where.kind != EntryKind::Directory) return 0;
  dosPath = inside(typed, source.dosName);
  if (copy.dos.locate(dosPath, where) != 0) return fail(copy.out, pathNotFound, typed);
  return 0;
}

// Two names of one file: the same DOS path, or two drives mapped onto one
// directory. Identities are compared only when known.
bool same_file(platform::Host& host, const DosLocation& a, const DosLocation& b) {
  if (a.hostPath == b.hostPath) return true;
  platform::HostStat first, second;
  return host.stat(a.hostPath, first) == 0 && host.stat(b.hostPath, second) == 0 &&
         first.identity != 0 && first.identity == second.identity;
}

// Root passes access(2) checks everywhere, so the directory's own write bit decides.
bool directory_read_only(platform::Host& host, const std::string& directory) {
  platform::HostStat status;
  return host.stat(directory, status) == 0 && !status.writable;
}

int copy_file(Copy& copy, const CommandTail& tail) {
  DosLocation source;
  if (int status = locate_source(copy, tail.source, source)) return status;
  DosLocation target;
  std::string targetPath;
  if (int status = locate_destination(copy, tail.destination, source, target, targetPath)) {
    return status;
  }
  if (target.exists) {
    if (same_file(copy.host, source, target)) return fail(copy.out, ontoItself);
    // Never replace: the caller relies on a destination that did not exist.
    return fail(copy.out, fileExists, targetPath);
  }
  if (directory_read_only(copy.host, target.hostDirectory)) return fail(copy.out, accessDenied);
  int error = copy.host.copy_file_no_replace(source.hostPath, target.hostPath);
  if (error == EEXIST) return fail(copy.out, fileExists, targetPath);
  if (error != 0) return fail(copy.out, copy_error_message(error));
  copy.out.write(copied_line(1));
  return 0;
}

int run_copy(platform::Host& host, platform::Output& out, const CommandTail& tail) {
  platform::DosServices dos(host, out);
  std::string problem;
  if (dos.start(problem) != 0) return fail(out, problem + "\n");
  Copy copy{host, out, dos};
  return copy_file(copy, tail);
}

bool is_run_switch(std::string_view arg) {
  return arg.size() == runSwitch.size() && arg[0] == runSwitch[0] &&
         dos_upper(arg[1]) == dos_upper(runSwitch[1]);
}

std::string join_tail(const std::vector<std::string>& args) {
  std::string text;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (i > 1) text.push_back(' ');
    text.append(args[i]);
  }
  return text;
}

}  // namespace

int run(platform::Host& host, platform::Output& out, const std::vector<std::string>& args) {
  if (args.empty() || !is_run_switch(args[0])) {
    out.write(usageLine);
    return 1;
  }
  CommandTail tail = parse_command_tail(join_tail(args));
  switch (tail.problem) {
    case TailProblem::None:
      return run_copy(host, out, tail);
    case TailProblem::Empty:
      out.write(usageLine);
      return 1;
    case TailProblem::NotCopy:
      // No COPY ran, so there is no count to report.
      out.write(badCommand);
      return 1;
    default:
      return fail(out, tail_message(tail.problem), tail.detail);
  }
}

}  // namespace interpreter
