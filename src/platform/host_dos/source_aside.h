#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/host/file_system.h"
#include "platform/host/host_system.h"

namespace platform {

// A file is removed only after it is set aside under a private name in its
// own folder (".vornikat-aside-<machine>-<process>.<name>", a dot name the
// DOS view never shows) and found there to be the file meant: the rename
// within one folder is atomic on every server, so a file another client puts
// at the name meanwhile lands there and is never touched. What was set aside
// is removed once it proves to be the file, or put back under its name. Every
// removal takes this way: a move's source (checked by its bytes against the
// copy), the DOS delete (checked as a writable file and, for a file found
// before, by its identity) and the undo's removal of a file a run made
// (checked by identity).

// The private name for `hostName` in the process of that tag.
std::string aside_name(const std::string& processTag, const std::string& hostName);

// How a removal through the private name ended.
enum class AsideEnd {
  Removed,      // it was the file meant, and it is gone
  PutBack,      // back under its name: it was not the file meant, or the removal failed
  LeftAside,    // its name was taken meanwhile: it stays under the private name
  NotSetAside,  // the rename aside failed: nothing changed
};

struct AsideRemoval {
  AsideEnd end = AsideEnd::NotSetAside;
  bool wasTheFile = false;  // the check passed (so only the removal failed)
  int code = 0;             // the host's answer to the step that failed
  std::string aside;        // the private name used
};

// Removes `hostName` in `dir` if `isTheFile` says, of the private name the
// file now has in `dir` (no other step puts a file there), that it is the
// file meant; otherwise puts it back under its name, never over a file that
// took the name meanwhile.
AsideRemoval remove_through_aside(FileSystem& files, HostSystem& system, HostDir dir,
                                  const std::string& hostName,
                                  const std::function<bool(const std::string& aside)>& isTheFile);

// Whether the file moved aside holds the very bytes of the copy, and the
// size it had when found (when that is known: -1 otherwise).
bool aside_is_copy(FileSystem& files, HostDir dir, const std::string& aside, HostDir copyDir,
                   const std::string& copyName, std::int64_t foundSize);

// Whether the file moved aside is still the source as it was found (its file
// system, identity, size and modification time; the move aside itself
// changes its status time): then a copy whose bytes differ is what changed.
bool aside_is_found(FileSystem& files, HostDir dir, const std::string& aside,
                    const FileFacts& found);

// Puts back the files that processes of this machine left aside when they
// were killed (a move's source, or a file an undo was removing): each under
// its own name, when that is free. The names put back, for the caller's
// tables.
std::vector<std::string> put_back_stale_asides(FileSystem& files, HostSystem& system, HostDir dir);

}  // namespace platform
