#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/dos.h"
#include "platform/host.h"

namespace platform {

// The host's own files, named by host paths, for what outlives a run: the
// journal a run appends to and the steps that take a run back. Every step
// gives 0 on success and -1 on failure; none replaces an existing entry.
class HostFiles {
 public:
  explicit HostFiles(Host& host) : host_(host) {}

  int read(const std::string& path, std::string& bytes) { return host_.read_file(path, bytes); }
  std::unique_ptr<AppendFile> open_append(const std::string& path) {
    return host_.open_append(path);
  }
  // The facts of a regular file (isFile set); -1 for anything else.
  int facts(const std::string& path, HostFacts& facts);
  // Whether any entry (a file, a directory, anything else) holds the path.
  bool taken(const std::string& path);
  int rename(const std::string& from, const std::string& to) {
    return host_.rename_no_replace(from, to);
  }
  int copy(const std::string& from, const std::string& to) {
    return host_.copy_file_no_replace(from, to) == 0 ? 0 : -1;
  }
  int same_contents(const std::string& first, const std::string& second) {
    return host_.same_contents(first, second);
  }
  // The file and the directory holding it.
  int flush_to_storage(const std::string& path);
  int remove(const std::string& path) { return host_.remove_file(path); }

 private:
  Host& host_;
};

}  // namespace platform
