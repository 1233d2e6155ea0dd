/*
 * Walks the destination path one folder at a time, asks the DOS layer what stands at each level
 * and creates what is absent. Control enters at takes_over, which lets the rest of the chain
 * answer first and starts the walk only for a file nobody took. make_missing_folders grows the
 * path and hands each level to make_folder, whose false ends the walk. The outcome does not reach
 * the caller: a failure shows as one printed line and in the transfers that follow.
 */
#include "files/mkdir_watcher.h"

#include <vector>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_path.h"

namespace files {

namespace {

constexpr std::string_view folderCreated = "Created folder %s\n";
constexpr std::string_view folderNotCreated = "Folder %s cannot be created: %s\n";
constexpr std::string_view fileHoldsName = "a file holds its name";
constexpr std::string_view noDosName = "it is no DOS 8.3 name";
constexpr std::string_view hiddenEntryHoldsName =
    "an entry the program does not see (a link, or a host name) holds its name";
constexpr std::string_view notReached = "the folder above it cannot be reached";
constexpr std::string_view accessDenied = "access denied";
constexpr std::string_view diskFull = "the disk is full";
constexpr std::string_view writeProtected = "the disk is write-protected";

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The typed components of a path's folders, after its drive and leading separator.
std::vector<std::string> components(std::string_view path) {
  // Empty parts are dropped, so doubled and trailing separators do no harm: "NEW\\SUB\" gives NEW
  // and SUB.
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (!is_separator(c)) {
      part += c;
    } else if (!part.empty()) {
      parts.push_back(part);
      part.clear();
    }
  }
  // A last part with no separator after it counts as a folder too.
  if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string reason_of(int code) {
  namespace dos_error = platform::dos_error;
  switch (code) {
    // make_folder has looked before it tries, so this code means an entry that file_facts did not
    // report.
    case dos_error::fileExists:
      return std::string(hiddenEntryHoldsName);
    case dos_error::fileNotFound:
    case dos_error::pathNotFound:
      return std::string(notReached);
    case dos_error::accessDenied:
      return std::string(accessDenied);
    case dos_error::diskFull:
      return std::string(diskFull);
    case dos_error::writeProtected:
      return std::string(writeProtected);
    default:
      return "code " + std::to_string(code);
  }
}

}  // namespace

bool MkdirWatcher::takes_over(FileJob& job, const SourceFile& file, const std::string& sourcePath) {
  // A file taken here leaves tried_ unset, so a run whose files are all taken over makes no
  // folder.
  if (ChainedWatcher::takes_over(job, file, sourcePath)) return true;
  if (!tried_) make_missing_folders(job);
  // Set after a failure as well, or the same refusal would be printed for each file.
  tried_ = true;
  return false;
}

// "." and ".." name folders that are there; a path that climbs above its
// drive's root is refused by every transfer, and nothing is made for it.
void MkdirWatcher::make_missing_folders(FileJob& job) {
  const std::string& destination = job.options.destinationPath;
  if (destination.empty() || job.dos.climbs_above_root(destination)) return;
  std::string_view rest = destination;
  std::string folder;
  if (platform::has_drive_prefix(rest)) {
    folder = std::string(rest.substr(0, 2));
    rest.remove_prefix(2);
  }
  if (!rest.empty() && is_separator(rest.front())) folder += '\\';
  // The first name follows the drive or the leading separator directly: "C:OUT\SUB" grows as
  // "C:OUT", then "C:OUT\SUB", and stays relative to the drive's current directory.
  bool first = true;
  for (const std::string& name : components(rest)) {
    if (!first) folder += '\\';
    folder += name;
    first = false;
    if (name == "." || name == "..") continue;
    // Deeper levels would need this one, so the walk ends here.
    if (!make_folder(job, folder, name)) return;
  }
}

bool MkdirWatcher::make_folder(FileJob& job, const std::string& folder, const std::string& name) {
  platform::FileFacts found;
  if (job.dos.file_facts(folder, found) == 0) {
    if (!found.isFile) return true;
    job.out.write(platform::fill(folderNotCreated, {folder, fileHoldsName}));
    return false;
  }
  // A name DOS would cut is made under no other name than the one typed.
  if (!platform::visible_dos_name(name)) {
    job.out.write(platform::fill(folderNotCreated, {folder, noDosName}));
    return false;
  }
  if (int code = job.dos.make_directory(folder)) {
    job.out.write(platform::fill(folderNotCreated, {folder, reason_of(code)}));
    return false;
  }
  // Only the printed line depends on -v; the chain hears of the folder either way.
  if (job.options.verbose && !tells_each_transfer())
    job.out.write(platform::fill(folderCreated, {folder}));
  made_folder(job, folder);
  return true;
}

}  // namespace files
