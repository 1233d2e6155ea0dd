#pragma once

#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/host/file_system.h"
#include "platform/host/host_system.h"

namespace platform {

// A moved file's source is first moved aside under a private name in its own
// folder (".vornikat-aside-<machine>-<process>.<name>", a dot name the DOS
// view never shows): the rename within one folder is atomic on every server,
// so a file another client puts at the source's name meanwhile lands there
// and is never touched. What was moved aside is removed once it proves to be
// the copy's file, or put back under its name.

// The private name for `hostName` in the process of that tag.
std::string aside_name(const std::string& processTag, const std::string& hostName);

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
// were killed: each under its own name, when that is free. The names put
// back, for the caller's tables.
std::vector<std::string> put_back_stale_asides(FileSystem& files, HostSystem& system, HostDir dir);

}  // namespace platform
