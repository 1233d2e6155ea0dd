#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform {

// "<machine>-<process>": tells this process from every other one, on this
// machine and on any other that shares a folder with it. The machine is the
// host name, its characters other than letters and digits made '_', so that
// the tag's only '-' separates the two.
std::string own_process_tag();
// Whether a tag names a process of this machine that is gone. Another
// machine's process can never be told gone from here: its tag is never so.
bool tagged_process_gone(std::string_view tag);
// The user the process acts as, read once: the program never changes it, and
// every look at a file asks whether the file is its own.
uid_t own_user();

}  // namespace platform
