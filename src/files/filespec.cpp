#include <string>

#include "files/files.h"
#include "platform/console/interruption.h"
#include "platform/dos/dos_path.h"

namespace files {

namespace {

constexpr std::size_t maxBaseName = 8;
constexpr std::size_t maxExtension = 4;  // the dot and three characters
constexpr int driveLetterOffset = 64;    // drive 1 is 'A'

constexpr std::string_view noFilesMatching = "W005:- No files matching '%s'\n";
constexpr std::string_view cannotSearch = "W020:- '%s' cannot be searched: %s\n";
constexpr std::string_view hostNameUnseen =
    "       '%s' is a host name, not a DOS name the program can see\n";

}  // namespace

SplitPath split_path(std::string_view path) {
  SplitPath parts;
  if (platform::has_drive_prefix(path)) {
    parts.drive = path.substr(0, 2);
    path.remove_prefix(2);
  }
  // The directory is kept whole: cutting it would name another directory,
  // and the file renamed must be the file that was found.
  std::size_t lastSeparator = path.find_last_of("\\/");
  if (lastSeparator != std::string_view::npos) {
    parts.directory = path.substr(0, lastSeparator + 1);
    path.remove_prefix(lastSeparator + 1);
  }
  std::size_t dot = path.rfind('.');
  if (dot != std::string_view::npos) {
    parts.extension = path.substr(dot, maxExtension);
    path = path.substr(0, dot);
  }
  parts.baseName = path.substr(0, maxBaseName);
  return parts;
}

char drive_letter_of(std::string_view path, char currentLetter) {
  return platform::has_drive_prefix(path) ? path[0] : currentLetter;
}

bool same_drive(std::string_view spec, std::string_view destinationPath, int currentDrive) {
  char current = static_cast<char>(currentDrive + driveLetterOffset);
  return drive_letter_of(spec, current) == drive_letter_of(destinationPath, current);
}

void process_filespec(FileJob& job, std::string_view spec) {
  SplitPath parts = split_path(spec);
  std::string sourceDir = parts.drive + parts.directory;
  bool sameDrive = same_drive(spec, job.options.destinationPath, job.dos.current_drive());
  naming::reset_for_file_spec(job.options, job.namer.sequence);

  // Cut to 8.3, a long host name would find another file, if any.
  if (auto hostName = job.dos.uncut_host_component(spec)) {
    job.out.write(platform::fill(noFilesMatching, {spec}));
    job.out.write(platform::fill(hostNameUnseen, {*hostName}));
    return;
  }
  platform::SearchRecord record;
  if (job.dos.find_first(spec, record) != 0) {
    // W005 only for directories that were read: one the host could not open
    // or read is named with the host's reason.
    auto failure = job.dos.search_failure();
    if (failure)
      job.out.write(platform::fill(cannotSearch, {spec, *failure}));
    else
      job.out.write(platform::fill(noFilesMatching, {spec}));
    return;
  }
  do {
    SplitPath found = split_path(record.name);
    process_found_file(job, SourceFile{sourceDir, found.baseName, found.extension, sameDrive});
    // A request to end is taken between two files, never inside one.
  } while (!platform::interruption_requested() && job.dos.find_next(record) == 0);
}

}  // namespace files
