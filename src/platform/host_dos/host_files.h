#pragma once

#include <memory>
#include <string>

#include "platform/host/host.h"

namespace platform {

// A host path's directory, opened once, and the name in it: every step taken
// on the place goes through that open directory, so the directory checked is
// the directory changed, whatever happens to the path meanwhile.
class HostPlace {
 public:
  HostPlace(FileSystem& host, const std::string& path);
  ~HostPlace();
  HostPlace(const HostPlace&) = delete;
  HostPlace& operator=(const HostPlace&) = delete;

  bool opened() const { return dir_ != noHostDir; }
  HostDir dir() const { return dir_; }
  const std::string& name() const { return name_; }

 private:
  FileSystem& host_;
  HostDir dir_ = noHostDir;
  std::string name_;
};

// The host's own files, named by host paths, for what outlives a run: the
// journal a run appends to and the steps that take a run back. Every step
// gives 0 on success and -1 on failure (also for a place whose directory
// could not be opened); none replaces an existing entry.
class HostFiles {
 public:
  explicit HostFiles(FileSystem& host) : host_(host) {}

  HostPlace place(const std::string& path) { return HostPlace(host_, path); }

  int read(const HostPlace& at, std::string& bytes);
  std::unique_ptr<AppendFile> open_append(const HostPlace& at);
  // The facts of a regular file; -1 for anything else.
  int facts(const HostPlace& at, HostStat& facts);
  // Whether any entry (a file, a directory, anything else) holds the name;
  // true also when the directory cannot be read, which proves nothing free.
  bool taken(const HostPlace& at);
  int rename(const HostPlace& from, const HostPlace& to);
  int copy(const HostPlace& from, const HostPlace& to);
  int same_contents(const HostPlace& first, const HostPlace& second);
  // The file and the directory holding it.
  int flush_to_storage(const HostPlace& at);
  int remove(const HostPlace& at);

 private:
  FileSystem& host_;
};

}  // namespace platform
