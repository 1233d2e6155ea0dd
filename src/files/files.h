#pragma once

#include <string>
#include <string_view>

#include "naming/naming.h"
#include "platform/dos.h"
#include "platform/output.h"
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

// What the file handling reads and changes.
struct FileJob {
  const settings::RunOptions& options;
  naming::Namer& namer;
  platform::DosServices& dos;
  platform::Output& out;
};

// Expands one file spec and hands every match, one at a time, to process_found_file.
void process_filespec(FileJob& job, std::string_view spec);
// Names one found file and transfers it; clears highestScanPending once tried.
void process_found_file(FileJob& job, const SourceFile& file);
// Renames, moves (copy, verify, flush, delete) or copies one file, reporting
// every failure with one message.
void transfer_file(FileJob& job, const std::string& sourcePath, const std::string& destination,
                   bool sameDrive);

}  // namespace files
