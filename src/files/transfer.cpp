#include <optional>
#include <string>

#include "files/copy_check.h"
#include "files/copy_command.h"
#include "files/files.h"
#include "platform/dos/dos_errors.h"

namespace files {

namespace {

constexpr std::string_view renameFailed = "E010:- Rename of %s to %s failed, code %d\n";
constexpr std::string_view missingAfterTransfer = "E011:- Rename of %s to %s failed.\n";
constexpr std::string_view deleteFailed = "W012:- Delete of %s failed, code %d\n";
// After the line saying why the copy cannot stand in for the source: no
// delete was tried, so none failed.
constexpr std::string_view deleteNotTried = "W012:- %s is kept; no delete was tried\n";
constexpr std::string_view flushFailed =
    "W012:- Flush of %s to storage failed, code %d: %s is kept\n";
constexpr std::string_view ownerNotKeptNote =
    "The file system of %s gives copies an owner and group of its own: moved files there "
    "belong to whom it says (told once per run).\n";
constexpr std::string_view permissionsNotKeptNote =
    "The file system of %s gives copies permissions of its own: moved files there have those "
    "(told once per run).\n";
// The move's own comparison, as the source is set aside, found the copy's
// bytes changed: the copy stays, as someone else wrote it.
constexpr std::string_view copyBytesDiffer =
    "%s was copied to %s, but the bytes differ: the source is kept.\n";
constexpr std::string_view copyRemoved = "The copy %s is removed again.\n";
constexpr std::string_view sourceLeftAside =
    "%s is no longer the file that was copied to %s, and another file took its name "
    "meanwhile: it is kept as %s\n";
constexpr std::string_view processedLine = "Processed %s to %s successfully.\n";
// Why the program refused a COPY itself, one line above its E009, as the
// interpreter puts its own reason above it.
constexpr std::string_view refusedCharacter = "Character %s not allowed in a copied name - %s\n";
constexpr std::string_view refusedName = "Not a file name COPY can take - %s\n";
constexpr std::string_view commandTooLong = "Command too long - %s characters, at most %s\n";
constexpr std::string_view aboveDriveRoot = "Path reaches above the drive's root - %s\n";
constexpr std::string_view destinationExists = "File exists - %s\n";

// What a step gives when someone else took the destination after it was
// chosen, in a mode that has another name to try.
constexpr int nameTakenMeanwhile = -2;

bool passes_taken_names(const FileJob& job) {
  return job.namer.mode == naming::NameMode::Sequence ||
         job.namer.mode == naming::NameMode::DateLetters;
}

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
  if (!reason && platform::taken(job.dos, destination)) {
    if (passes_taken_names(job)) return nameTakenMeanwhile;
    reason = platform::fill(destinationExists, {destination});
  }
  int status = -1;
  if (reason) {
    job.out.write(*reason);
  } else {
    // The layer flushes our output first, so the interpreter's lines follow ours.
    if (job.dos.run_interpreter(command.text) == 0) status = job.dos.exists(destination);
    // The interpreter found the name taken after our check: someone else took it.
    if (status != 0 && passes_taken_names(job) && platform::taken(job.dos, destination) &&
        platform::taken(job.dos, source))
      return nameTakenMeanwhile;
  }
  if (status != 0) job.out.write(platform::fill(copyFailedMessage, {source, destination}));
  return status;
}

// A rename that the host refuses as "not same device" (a mount inside the
// drive, at any level of it) leaves `crossed` set and prints nothing: the
// caller moves the file by a copy. A rename counts only when the file is at
// its destination afterwards, as the services look at it through the folder
// it went into: a folder another process moves right after the rename still
// holds the file, and a source gone proves nothing.
int rename_step(FileJob& job, const std::string& source, const std::string& destination,
                bool& crossed) {
  int status = job.dos.rename(source, destination);
  if (status != 0 && passes_taken_names(job) && platform::taken(job.dos, destination) &&
      platform::taken(job.dos, source))
    return nameTakenMeanwhile;
  crossed = status == platform::dos_error::notSameDevice;
  if (status == platform::dos_error::notAtNewName)
    job.out.write(platform::fill(missingAfterTransfer, {source, destination}));
  else if (status != 0 && !crossed)
    job.out.write(platform::fill(renameFailed, {source, destination, std::to_string(status)}));
  return status;
}

// Source and copy as they stand now, and why the copy cannot stand in for
// the source (empty when it can).
struct Comparison {
  std::string_view mismatch;
  platform::FileFacts source;
  platform::FileFacts copy;
};

Comparison compare_now(FileJob& job, const std::string& source, const std::string& destination,
                       const platform::FileFacts* found) {
  Comparison result;
  bool sourceSeen = job.dos.file_facts(source, result.source) == 0;
  bool copySeen = job.dos.file_facts(destination, result.copy) == 0;
  result.mismatch = copy_mismatch(found, sourceSeen ? &result.source : nullptr,
                                  copySeen ? &result.copy : nullptr);
  return result;
}

// A copy that passed with what its file system gives in place of the
// source's owner or permissions: said once per run, naming the copy.
void tell_what_was_not_kept(FileJob& job, const std::string& destination, const Comparison& now) {
  bool ownerDiffers = now.copy.owner != now.source.owner || now.copy.group != now.source.group;
  if (ownerDiffers && !job.ownerNotKeptTold) {
    job.ownerNotKeptTold = true;
    job.out.write(platform::fill(ownerNotKeptNote, {destination}));
  }
  if (now.copy.permissions != now.source.permissions && !job.permissionsNotKeptTold) {
    job.permissionsNotKeptTold = true;
    job.out.write(platform::fill(permissionsNotKeptNote, {destination}));
  }
}

// A copy that cannot stand in for its unchanged source goes again (only
// while it is still that copy), so that reruns never pile up copies. A copy
// whose source changed or was replaced stays: it may be all that is left of
// the file as it was.
void refuse_delete(FileJob& job, const std::string& source, const std::string& destination,
                   const Comparison& now) {
  job.out.write(platform::fill(now.mismatch, {source, destination}));
  if (copy_at_fault(now.mismatch) && job.dos.remove_if_still(destination, now.copy) == 0)
    job.out.write(platform::fill(copyRemoved, {destination}));
  job.out.write(platform::fill(deleteNotTried, {source}));
}

// The move's comparison is the content check when the watcher makes it one:
// a copy whose bytes differ from the unchanged source is then the check's to
// tell and remove, and the move leaves no new file.
TransferEnd remove_source(FileJob& job, Transfer& transfer, const platform::FileFacts* found) {
  const std::string& source = transfer.source;
  const std::string& destination = transfer.destination;
  std::string keptAt;
  int code = 0;
  platform::CopyComparison comparison;
  comparison.afresh = job.watcher && job.watcher->checks_move_content();
  platform::SourceRemoval removal =
      job.dos.remove_copied_source(source, destination, found, keptAt, code, comparison);
  transfer.contentCompared = comparison.afresh && comparison.withSource;
  switch (removal) {
    case platform::SourceRemoval::Removed:
      return TransferEnd::Done;
    case platform::SourceRemoval::NotTheCopied:
      job.out.write(platform::fill(sourceReplaced, {source, destination}));
      job.out.write(platform::fill(deleteNotTried, {source}));
      return TransferEnd::SourceKept;
    case platform::SourceRemoval::CopyDiffers:
      if (comparison.afresh) {
        job.watcher->copy_differs(job, transfer);
        return TransferEnd::NotMade;
      }
      job.out.write(platform::fill(copyBytesDiffer, {source, destination}));
      job.out.write(platform::fill(deleteNotTried, {source}));
      return TransferEnd::SourceKept;
    case platform::SourceRemoval::LeftAside:
      job.out.write(platform::fill(sourceLeftAside, {source, destination, keptAt}));
      break;
    case platform::SourceRemoval::Failed:
      break;
  }
  job.out.write(platform::fill(deleteFailed, {source, std::to_string(code)}));
  return TransferEnd::SourceKept;
}

// The copy reaches stable storage before the source goes, so that a power
// cut between the two cannot lose both. The source stays when the copy
// differs from it, when it is no longer the file that was found, or when
// the flush fails. The two are compared once, after the flush, which takes
// time (and a flush that failed because the copy went is reported as the
// copy gone). The source is then removed without trusting any look by name:
// see remove_copied_source.
TransferEnd delete_step(FileJob& job, Transfer& transfer, const platform::FileFacts* found) {
  const std::string& source = transfer.source;
  const std::string& destination = transfer.destination;
  int flushed = job.dos.flush_to_storage(destination);
  Comparison now = compare_now(job, source, destination, found);
  if (now.mismatch.empty() && flushed != 0) {
    job.out.write(platform::fill(flushFailed, {destination, std::to_string(flushed), source}));
    return TransferEnd::SourceKept;
  }
  if (!now.mismatch.empty()) {
    refuse_delete(job, source, destination, now);
    return TransferEnd::SourceKept;
  }
  tell_what_was_not_kept(job, destination, now);
  return remove_source(job, transfer, found);
}

// COPY, then the watcher's own check of the copy the copy step has just seen.
int copy_and_check(FileJob& job, Transfer& transfer) {
  int status = copy_step(job, transfer.source, transfer.destination);
  if (status == 0 && job.watcher) status = job.watcher->check_copy(job, transfer);
  return status;
}

// Copy, then flush, compare and delete: a move between file systems. The
// copy step has just seen the copy, so its existence is not asked again. A
// copy made whose source stays is SourceKept.
TransferEnd move_by_copy(FileJob& job, Transfer& transfer) {
  platform::FileFacts found;
  bool known = job.dos.file_facts(transfer.source, found) == 0;
  int status = copy_and_check(job, transfer);
  transfer.nameTaken = status == nameTakenMeanwhile;
  if (status != 0) return TransferEnd::NotMade;
  return delete_step(job, transfer, known ? &found : nullptr);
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
  if (transfer.method == TransferMethod::Copy) {
    int status = copy_and_check(job, transfer);
    transfer.nameTaken = status == nameTakenMeanwhile;
    return status == 0 ? TransferEnd::Done : TransferEnd::NotMade;
  }
  if (transfer.method == TransferMethod::Move) return move_by_copy(job, transfer);
  bool crossed = false;
  int status = rename_step(job, source, destination, crossed);
  transfer.nameTaken = status == nameTakenMeanwhile;
  if (crossed) {
    transfer.method = TransferMethod::Move;
    return move_by_copy(job, transfer);
  }
  return status == 0 ? TransferEnd::Done : TransferEnd::NotMade;
}

void tell_processed(FileJob& job, const std::string& sourcePath, const std::string& destination) {
  job.out.write(platform::fill(processedLine, {sourcePath, destination}));
}

}  // namespace

// Defined here, the key function of the class: a build that makes no watcher
// links neither this nor the class's table of functions.
bool TransferWatcher::transfer(FileJob& job, const std::string& sourcePath,
                               const std::string& destination, bool sameDrive) {
  Transfer transfer{method_of(job, sameDrive), sourcePath, destination};
  if (!starting(transfer)) return false;
  TransferEnd end = carry_out(job, transfer);
  finished(transfer, end);
  if (end == TransferEnd::Done && job.options.verbose && !tells_each_transfer())
    tell_processed(job, sourcePath, destination);
  return transfer.nameTaken;
}

bool transfer_file(FileJob& job, const std::string& sourcePath, const std::string& destination,
                   bool sameDrive) {
  if (job.watcher) return job.watcher->transfer(job, sourcePath, destination, sameDrive);
  Transfer transfer{method_of(job, sameDrive), sourcePath, destination};
  TransferEnd end = carry_out(job, transfer);
  if (end == TransferEnd::Done && job.options.verbose) tell_processed(job, sourcePath, destination);
  return transfer.nameTaken;
}

// A name taken by someone else after it was chosen is passed by: the search
// goes on from the next one, and the file is given up only when none is left.
void process_found_file(FileJob& job, const SourceFile& file) {
  std::string sourcePath = file.sourceDir + file.baseName + file.extension;
  if (job.watcher && job.watcher->takes_over(job, file, sourcePath)) return;
  bool nameTaken = false;
  do {
    std::optional<std::string> destination =
        naming::make_destination_name(job.namer, sourcePath, file.baseName, file.extension);
    if (!destination) return;
    nameTaken = transfer_file(job, sourcePath, *destination, file.sameDrive);
    job.namer.sequence.highestScanPending = false;
  } while (nameTaken);
}

}  // namespace files
