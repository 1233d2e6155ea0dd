/*
 * Runs one COPY given as program arguments and reports the result in DOS style. The run function
 * checks the leading switch, joins the other arguments into a tail and has parse_command_tail
 * judge it. A tail without a problem goes to run_copy, which starts the DOS services before it
 * asks for the copy. Refused tails and failed copies end in a zero count, except that the usage
 * line and a bad command print none. The status is 0 after a completed copy and 1 otherwise.
 */
#include "interpreter/interpreter.h"

#include <string>
#include <string_view>

#include "interpreter/command_tail.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_names.h"

namespace interpreter {

namespace {

using platform::CopyOutcome;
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
constexpr std::string_view folderUnreadable = "Folder cannot be read - %s\n";
constexpr std::string_view hostRefused = "File creation error - %s\n";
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
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters
    // without this cast.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
      result.push_back('^');
      // Adding '@' (0x40) gives the matching letter: a tab, 0x09, becomes 0x49 and is shown as ^I.
      result.push_back(static_cast<char>(byte + '@'));
    } else {
      result.push_back(c);
    }
  }
  return result;
}

std::string copied_line(int count) {
  std::string number = std::to_string(count);
  // Pads on the left to nine columns, so 1 is preceded by eight blanks. The test comes before the
  // subtraction because an unsigned size would wrap round for a longer number.
  std::string padded(number.size() < countWidth ? countWidth - number.size() : 0, ' ');
  return fill(filesCopied, {padded + number});
}

// The message must bring its own line end, since the count is written straight after it. The
// result is the exit status.
int fail(platform::Output& out, std::string_view message) {
  out.write(message);
  out.write(copied_line(0));
  return 1;
}

int fail(platform::Output& out, std::string_view pattern, std::string_view name) {
  return fail(out, fill(pattern, {shown(name)}));
}

// Concatenation and BadOperand share the default text. None, Empty and NotCopy do not get here,
// because run deals with them first.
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

// An outcome without a case of its own gets the general creation error. Copied would too, so
// run_copy must test for success before it calls this.
std::string_view outcome_message(platform::CopyOutcome outcome) {
  switch (outcome) {
    case CopyOutcome::NoDrive:
      return invalidDrive;
    case CopyOutcome::NoSource:
      return fileNotFound;
    case CopyOutcome::NoPath:
      return pathNotFound;
    case CopyOutcome::FolderUnreadable:
      return folderUnreadable;
    case CopyOutcome::HostRefused:
      return hostRefused;
    case CopyOutcome::SameFile:
      return ontoItself;
    case CopyOutcome::Exists:
      return fileExists;
    case CopyOutcome::ReadOnlyDirectory:
    case CopyOutcome::AccessDenied:
      return accessDenied;
    case CopyOutcome::NoSpace:
      return insufficientSpace;
    case CopyOutcome::TooLarge:
      return fileTooLarge;
    case CopyOutcome::ReadWriteFault:
      return readWriteFault;
    case CopyOutcome::SourceChanged:
      return sourceChanged;
    default:
      return creationError;
  }
}

int run_copy(platform::DosServices& dos, platform::Output& out, const CommandTail& tail) {
  std::string problem;
  // The services must start before copy_file is called. The problem text goes out as it stands,
  // not as a pattern, and needs a line end added.
  if (dos.start(problem) != 0) return fail(out, problem + "\n");
  platform::CopyResult result = dos.copy_file(tail.source, tail.destination);
  if (result.outcome != CopyOutcome::Copied)
    return fail(out, outcome_message(result.outcome), result.subject);
  out.write(copied_line(1));
  return 0;
}

// The size is compared first, so an empty argument is rejected before its characters are read.
// Both /c and /C match.
bool is_run_switch(std::string_view arg) {
  return arg.size() == runSwitch.size() && arg[0] == runSwitch[0] &&
         dos_upper(arg[1]) == dos_upper(runSwitch[1]);
}

// Starts at 1 to leave out the switch. One argument "COPY A B" and three separate ones give the
// same tail, so a blank inside an argument separates words as well.
std::string join_tail(const std::vector<std::string>& args) {
  std::string text;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (i > 1) text.push_back(' ');
    text.append(args[i]);
  }
  return text;
}

}  // namespace

int run(platform::DosServices& dos, platform::Output& out, const std::vector<std::string>& args) {
  if (args.empty() || !is_run_switch(args[0])) {
    out.write(usageLine);
    return 1;
  }
  CommandTail tail = parse_command_tail(join_tail(args));
  switch (tail.problem) {
    case TailProblem::None:
      return run_copy(dos, out, tail);
    case TailProblem::Empty:
      out.write(usageLine);
      return 1;
    case TailProblem::NotCopy:
      // No COPY ran, so there is no count to report.
      out.write(badCommand);
      return 1;
    // Switch, Concatenation, OperandCount and BadOperand end here: "COPY A+B" prints "Invalid
    // parameter - +" and then the zero count.
    default:
      return fail(out, tail_message(tail.problem), tail.detail);
  }
}

}  // namespace interpreter
