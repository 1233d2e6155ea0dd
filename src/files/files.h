#pragma once

#include <string>
#include <string_view>

#include "cli/run_options.h"
#include "naming/naming.h"
#include "platform/dos.h"
#include "platform/output.h"

namespace files {

// One found file, handed from the search to the transfer.
struct SourceFile {
  std::string sourceDir;  // drive and directory of the spec as typed
  std::string baseName;
  std::string extension;  // with its leading dot, or empty
  bool sameDrive = false;
};

struct SplitPath {
  std::string drive;
  std::string directory;
  std::string baseName;
  std::string extension;
};

SplitPath split_path(std::string_view path);

// What the file handling reads and changes.
struct FileJob {
  const cli::RunOptions& options;
  naming::Namer& namer;
  platform::DosServices& dos;
  platform::Output& out;
};

void process_filespec(FileJob& job, std::string_view spec);
void process_found_file(FileJob& job, const SourceFile& file);
void transfer_file(FileJob& job, const std::string& sourcePath, const std::string& destination,
                   bool sameDrive);

}  // namespace files
