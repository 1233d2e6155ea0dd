#include <optional>
#include <string>

#include "files/copy_check.h"
#include "files/copy_command.h"
#include "files/files.h"
#include "platform/dos/dos_errors.h"

namespace files {

namespace {

constexpr std::string_view copyFailed = "E009:- Copy of %s to %s failed.\n";
constexpr std::string_view renameFailed = "E010:- Rename of %s to %s failed, code %d\n";
constexpr std::string_view missingAfterTransfer = "E011:- %s of %s to %s failed.\n";
constexpr std::string_view deleteFailed = "W012:- Delete of %s failed, code %d\n";
constexpr std::string_view flushFailed =
    "W012:- Flush of %s to storage failed, code %d: %s is kept\n";
constexpr std::string_view processedLine = "Processed %s to %s successfully.\n";
// Why the program refused a COPY itself, one line above its E009, as the
// interpreter puts its own reason above it.
constexpr std::string_view refusedCharacter = "Character %s not allowed in a copied name - %s\n";
constexpr std::string_view refusedName = "Not a file name COPY can take - %s\n";
constexpr std::string_view commandTooLong = "Command too long - %s characters, at most %s\n";
constexpr std::string_view aboveDriveRoot = "Path reaches above the drive's root - %s\n";
constexpr std::string_view destinationExists = "File exists - %s\n";

// A printable character in quotes; any other by its code, so the line stays readable.
std::string shown_character(char c) {
  unsigned char code = static_cast<unsigned char>(c);
  if (code > ' ' && code < 0x7f) return std::string("'") + c + "'";
  if (c == ' ') return "' ' (blank)";
  return "code " + std::to_string(code);
}

// The reason the program refuses this COPY before running it, or nothing.
std::optional<std::string> refusal_reason(FileJob& job, const CopyCommand& command,
                                          const std::string& destination) {
  switch (command.refusal) {
    case CopyRefusal::NotPlainName:
      if (command.refusedCharacter == 0) return platform::fill(refusedName, {command.refusedName});
      return platform::fill(refusedCharacter,
                            {shown_character(command.refusedCharacter), command.refusedName});
    case CopyRefusal::TooLong:
      return platform::fill(
          commandTooLong, {std::to_string(command.composedLength), std::to_string(maxCommandText)});
    case CopyRefusal::None:
      break;
  }
  // Checked here for every platform, so that no interpreter ever sees such a
  // path: one would clamp it to the root and copy there.
  if (job.dos.climbs_above_root(destination)) return platform::fill(aboveDriveRoot, {destination});
  if (platform::taken(job.dos, destination))
    return platform::fill(destinationExists, {destination});
  return std::nullopt;
}

// Runs COPY only for plain names, a command the interpreter takes, a
// destination within its drive and one that does not exist yet: COPY would
// replace an existing file, and its presence would then prove nothing. A copy
// counts only when the interpreter reports success and the destination is
// there: a file that appeared at the destination while a refusing COPY ran is
// not our copy.
int copy_step(FileJob& job, const std::string& source, const std::string& destination) {
  CopyCommand command = build_copy_command(source, destination, job.dos.copy_quoting());
  std::optional<std::string> reason = refusal_reason(job, command, destination);
  int status = -1;
  if (reason) {
    job.out.write(*reason);
  } else {
    // The layer flushes our output first, so the interpreter's lines follow ours.
    if (job.dos.run_interpreter(command.text) == 0) status = job.dos.exists(destination);
  }
  if (status != 0) job.out.write(platform::fill(copyFailed, {source, destination}));
  return status;
}

// A rename that the host refuses as "not same device" (a mount inside the
// drive, at any level of it) leaves `crossed` set and prints nothing: the
// caller moves the file by a copy.
int rename_step(FileJob& job, const std::string& source, const std::string& destination,
                bool& crossed) {
  int status = job.dos.rename(source, destination);
  crossed = status == platform::dos_error::notSameDevice;
  if (status != 0 && !crossed)
    job.out.write(platform::fill(renameFailed, {source, destination, std::to_string(status)}));
  return status;
}

// A rename that the host carried out moved the file even where the
// destination can no longer be reached by its name (its folder was moved, or
// swapped for a link, meanwhile): only a source still in place shows that the
// rename failed.
int verify_step(FileJob& job, const std::string& source, const std::string& destination) {
  int status = job.dos.exists(destination);
  if (status != 0 && platform::absent(job.dos, source)) status = 0;
  if (status != 0) {
    std::string_view method = job.options.copyOnly ? "Copy" : "Rename";
    job.out.write(platform::fill(missingAfterTransfer, {method, source, destination}));
  }
  return status;
}

// Why the copy cannot stand in for the source as both stand now, or empty.
std::string_view mismatch_now(FileJob& job, const std::string& source,
                              const std::string& destination, const platform::FileFacts* found) {
  platform::FileFacts now, copy;
  bool sourceSeen = job.dos.file_facts(source, now) == 0;
  bool copySeen = job.dos.file_facts(destination, copy) == 0;
  return copy_mismatch(found, sourceSeen ? &now : nullptr, copySeen ? &copy : nullptr);
}

// The copy reaches stable storage before the source goes, so that a power
// cut between the two cannot lose both. The source stays when the copy
// differs from it, when it is no longer the file that was found, or when
// the flush fails. The two are compared once, after the flush, which takes
// time, so that only the delete itself follows the look (and a flush that
// failed because the copy went is reported as the copy gone).
int delete_step(FileJob& job, const std::string& source, const std::string& destination,
                const platform::FileFacts* found) {
  int flushed = job.dos.flush_to_storage(destination);
  std::string_view mismatch = mismatch_now(job, source, destination, found);
  if (mismatch.empty() && flushed != 0) {
    job.out.write(platform::fill(flushFailed, {destination, std::to_string(flushed), source}));
    return flushed;
  }
  // Removed only while it is still the file that was compared.
  int status = !mismatch.empty() ? -1
               : found           ? job.dos.remove_if_still(source, *found)
                                 : job.dos.remove(source);
  if (!mismatch.empty()) job.out.write(platform::fill(mismatch, {source, destination}));
  if (status != 0) job.out.write(platform::fill(deleteFailed, {source, std::to_string(status)}));
  return status;
}

// Copy, then flush, compare and delete: a move between file systems. The
// copy step has just seen the copy, so its existence is not asked again. A
// copy made whose source stays is SourceKept.
TransferEnd move_by_copy(FileJob& job, const std::string& source, const std::string& destination) {
  platform::FileFacts found;
  bool known = job.dos.file_facts(source, found) == 0;
  if (copy_step(job, source, destination) != 0) return TransferEnd::NotMade;
  int status = delete_step(job, source, destination, known ? &found : nullptr);
  return status == 0 ? TransferEnd::Done : TransferEnd::SourceKept;
}

TransferMethod method_of(const FileJob& job, bool sameDrive) {
  if (job.options.copyOnly) return TransferMethod::Copy;
  return sameDrive ? TransferMethod::Rename : TransferMethod::Move;
}

// Carries out the transfer; a rename the host refuses across file systems
// becomes a move, which the transfer then tells.
[[gnu::always_inline]] inline TransferEnd carry_out(FileJob& job, Transfer& transfer) {
  const std::string& source = transfer.source;
  const std::string& destination = transfer.destination;
  if (transfer.method == TransferMethod::Copy)
    return copy_step(job, source, destination) == 0 ? TransferEnd::Done : TransferEnd::NotMade;
  if (transfer.method == TransferMethod::Move) return move_by_copy(job, source, destination);
  bool crossed = false;
  int status = rename_step(job, source, destination, crossed);
  if (crossed) {
    transfer.method = TransferMethod::Move;
    return move_by_copy(job, source, destination);
  }
  if (status == 0) status = verify_step(job, source, destination);
  return status == 0 ? TransferEnd::Done : TransferEnd::NotMade;
}

void tell_processed(FileJob& job, const std::string& sourcePath, const std::string& destination) {
  job.out.write(platform::fill(processedLine, {sourcePath, destination}));
}

}  // namespace

// Defined here, the key function of the class: a build that makes no watcher
// links neither this nor the class's table of functions.
void TransferWatcher::transfer(FileJob& job, const std::string& sourcePath,
                               const std::string& destination, bool sameDrive) {
  Transfer transfer{method_of(job, sameDrive), sourcePath, destination};
  if (!starting(transfer)) return;
  TransferEnd end = carry_out(job, transfer);
  finished(transfer, end);
  if (end == TransferEnd::Done && job.options.verbose && !tells_each_transfer())
    tell_processed(job, sourcePath, destination);
}

void transfer_file(FileJob& job, const std::string& sourcePath, const std::string& destination,
                   bool sameDrive) {
  if (job.watcher) return job.watcher->transfer(job, sourcePath, destination, sameDrive);
  Transfer transfer{method_of(job, sameDrive), sourcePath, destination};
  TransferEnd end = carry_out(job, transfer);
  if (end == TransferEnd::Done && job.options.verbose) tell_processed(job, sourcePath, destination);
}

void process_found_file(FileJob& job, const SourceFile& file) {
  std::string sourcePath = file.sourceDir + file.baseName + file.extension;
  std::optional<std::string> destination =
      naming::make_destination_name(job.namer, sourcePath, file.baseName, file.extension);
  if (!destination) return;
  transfer_file(job, sourcePath, *destination, file.sameDrive);
  job.namer.sequence.highestScanPending = false;
}

}  // namespace files
