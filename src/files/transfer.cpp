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

// Runs COPY only for plain names, a command the interpreter takes, and a
// destination that does not exist yet: COPY would replace an existing file,
// and its presence would then prove nothing. A copy counts only when the
// interpreter reports success and the destination is there: a file that
// appeared at the destination while a refusing COPY ran is not our copy.
int copy_step(FileJob& job, const std::string& source, const std::string& destination) {
  CopyCommand command = build_copy_command(source, destination, job.dos.copy_quoting());
  bool mayRun = command.refusal == CopyRefusal::None && job.dos.exists(destination) != 0;
  int status = -1;
  if (mayRun) {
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
