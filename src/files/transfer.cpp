#include <optional>
#include <string>

#include "files/copy_command.h"
#include "files/files.h"

namespace files {

namespace {

constexpr std::string_view copyFailed = "E009:- Copy of %s to %s failed.\n";
constexpr std::string_view renameFailed = "E010:- Rename of %s to %s failed, code %d\n";
constexpr std::string_view missingAfterTransfer = "E011:- %s of %s to %s failed.\n";
constexpr std::string_view deleteFailed = "W012:- Delete of %s failed, code %d\n";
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

int rename_step(FileJob& job, const std::string& source, const std::string& destination) {
  int status = job.dos.rename(source, destination);
  if (status != 0)
    job.out.write(platform::fill(renameFailed, {source, destination, std::to_string(status)}));
  return status;
}

int verify_step(FileJob& job, const std::string& source, const std::string& destination) {
  int status = job.dos.exists(destination);
  if (status != 0) {
    std::string_view method = job.options.copyOnly ? "Copy" : "Rename";
    job.out.write(platform::fill(missingAfterTransfer, {method, source, destination}));
  }
  return status;
}

// The copy reaches stable storage before the source goes, so that a power
// cut between the two cannot lose both. A failed flush keeps the source.
int delete_step(FileJob& job, const std::string& source, const std::string& destination) {
  int status = job.dos.flush_to_storage(destination);
  if (status == 0) status = job.dos.remove(source);
  if (status != 0) job.out.write(platform::fill(deleteFailed, {source, std::to_string(status)}));
  return status;
}

TransferMethod method_of(const FileJob& job, bool sameDrive) {
  if (job.options.copyOnly) return TransferMethod::Copy;
  return sameDrive ? TransferMethod::Rename : TransferMethod::Move;
}

}  // namespace

void transfer_file(FileJob& job, const std::string& sourcePath, const std::string& destination,
                   bool sameDrive) {
  Transfer transfer{method_of(job, sameDrive), sourcePath, destination};
  if (job.watcher && !job.watcher->starting(transfer)) return;
  bool copies = transfer.method != TransferMethod::Rename;
  int status =
      copies ? copy_step(job, sourcePath, destination) : rename_step(job, sourcePath, destination);
  if (status == 0) status = verify_step(job, sourcePath, destination);
  TransferEnd end = status == 0 ? TransferEnd::Done : TransferEnd::NotMade;
  if (status == 0 && transfer.method == TransferMethod::Move) {
    status = delete_step(job, sourcePath, destination);
    if (status != 0) end = TransferEnd::SourceKept;
  }
  if (job.watcher) job.watcher->finished(transfer, end);
  bool toldByWatcher = job.watcher && job.watcher->tells_each_transfer();
  if (status == 0 && job.options.verbose && !toldByWatcher)
    job.out.write(platform::fill(processedLine, {sourcePath, destination}));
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
