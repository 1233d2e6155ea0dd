#pragma once

#include <string>
#include <string_view>

#include "naming/naming.h"
#include "platform/console/output.h"
#include "platform/dos/dos.h"
#include "settings/run_options.h"

namespace files {

// One found file, handed from the search to the transfer.
struct SourceFile {
  std::string sourceDir;  // drive and directory of the spec as typed
  std::string baseName;
  std::string extension;  // with its leading dot, or empty
  bool sameDrive = false;
};

// A DOS path cut into its pieces, each as typed (case and separators kept).
struct SplitPath {
  std::string drive;      // "X:" or empty
  std::string directory;  // up to and including the last '\' or '/', or empty
  std::string baseName;   // at most 8 characters
  std::string extension;  // the last dot and at most 3 more characters, or empty
};

SplitPath split_path(std::string_view path);

// The drive letter a path names ("X:" prefix, as typed), else the current one.
char drive_letter_of(std::string_view path, char currentLetter);
// Whether files found by `spec` land on their own drive. The letters are
// compared exactly: a drive typed in lower case never equals the current one.
bool same_drive(std::string_view spec, std::string_view destinationPath, int currentDrive);

enum class TransferMethod { Rename, Copy, Move };

// The message of a copy that failed or could not be verified.
inline constexpr std::string_view copyFailedMessage = "E009:- Copy of %s to %s failed.\n";

// One transfer of a found file, by DOS paths. A rename that the host refuses
// across file systems is carried out as a move, and its method says so by
// the time the transfer has finished.
struct Transfer {
  TransferMethod method;
  const std::string& source;
  const std::string& destination;
  // Set when the destination was taken by someone else after it was chosen
  // and the naming mode has other names to try: nothing was done.
  bool nameTaken = false;
  // Set once the copy's bytes were compared with the source's as a check of
  // its content (a move's comparison as its source is set aside counts).
  bool contentCompared = false;
};

// How a transfer ended.
enum class TransferEnd {
  Done,        // every step and check passed
  NotMade,     // no new file: the copy or the rename failed or could not be verified
  SourceKept,  // a move whose copy was made and checked but whose source stayed
};

struct FileJob;

// Told of every transfer before its first step and after its last check, as
// a journal or a preview needs.
class TransferWatcher {
 public:
  virtual ~TransferWatcher() = default;
  // Carries out one transfer of the job, told to this watcher before its
  // first step and after its last check. Virtual, so that a build that makes
  // no watcher (the DOS one, for its size) links none of it.
  // True when the name was taken meanwhile and another may be tried.
  virtual bool transfer(FileJob& job, const std::string& sourcePath, const std::string& destination,
                        bool sameDrive);
  // False keeps the transfer from starting.
  virtual bool starting(const Transfer& transfer) = 0;
  virtual void finished(const Transfer& transfer, TransferEnd end) = 0;
  // Whether finished() tells a done transfer itself, in place of the -v line.
  virtual bool tells_each_transfer() const { return false; }
  // Checks a copy just made and verified to be there, before a move deletes
  // its source: 0 when it may stand, else nonzero after its messages, the
  // copy then gone where it could be removed.
  virtual int check_copy(FileJob&, Transfer&) { return 0; }
  // Whether a move's own comparison of its source, set aside, with the copy
  // is to be the check of the copy's content: the copy is then read afresh
  // from storage, and a copy found to differ from the unchanged source is
  // handed to copy_differs, after which the move ends with no new file.
  virtual bool checks_move_content() const { return false; }
  // Tells of a move's copy whose bytes differ from its unchanged source, the
  // source kept, and removes the copy while it is still the one made.
  virtual void copy_differs(FileJob&, const Transfer&) {}
  // Whether the watcher deals with a found file itself, before it is named:
  // passes over it, or names and transfers it in its own way.
  virtual bool takes_over(FileJob&, const SourceFile&, const std::string&) { return false; }
  // Told of each folder the run made (a DOS path), once it is there.
  virtual void made_folder(FileJob&, const std::string&) {}
};

// What the file handling reads and changes.
struct FileJob {
  const settings::RunOptions& options;
  naming::Namer& namer;
  platform::DosServices& dos;
  platform::Output& out;
  TransferWatcher* watcher = nullptr;
  // What a move's copies could not keep, each said once per run.
  bool ownerNotKeptTold = false;
  bool permissionsNotKeptTold = false;
};

// Expands one file spec and hands every match, one at a time, to process_found_file.
void process_filespec(FileJob& job, std::string_view spec);
// Names one found file and transfers it; clears highestScanPending once tried.
void process_found_file(FileJob& job, const SourceFile& file);
// Renames, moves (copy, verify, flush, delete) or copies one file, reporting
// every failure with one message. True, with nothing printed or done, when
// another process took the destination after it was chosen and the naming
// mode searches for free names (-s, -d): the caller tries the next one.
bool transfer_file(FileJob& job, const std::string& sourcePath, const std::string& destination,
                   bool sameDrive);

}  // namespace files
