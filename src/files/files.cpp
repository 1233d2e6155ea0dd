// Placeholder until file handling lands.
#include "files/files.h"

namespace files {
SplitPath split_path(std::string_view) { return {}; }
void process_filespec(FileJob&, std::string_view) {}
void process_found_file(FileJob&, const SourceFile&) {}
void transfer_file(FileJob&, const std::string&, const std::string&, bool) {}
}  // namespace files
