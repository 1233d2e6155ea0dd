#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct HostDate {
  int year = 0;       // calendar year, e.g. 1989
  int month = 0;      // 1 to 12
  int day = 0;        // 1 to 31
  int dayOfYear = 0;  // 1 to 366
};

// What the program learns of the system it runs on: the drives, the working
// directory, the environment, the date. Standard output and interruption
// are the console's.
class HostSystem {
 public:
  virtual ~HostSystem() = default;

  virtual HostDate local_date() = 0;
  // The local calendar day of a time in nanoseconds since 1970 (a file's
  // modification time), by the system's time zone rules.
  virtual HostDate local_date_at(std::int64_t nanosSinceEpoch) = 0;
  // Coarsest step of a change stamp (HostStat::changeStamp), in the stamp's
  // units (nanoseconds).
  virtual std::int64_t change_tick() = 0;
  // The current time in change-stamp units, to tell a stamp from the same tick.
  virtual std::int64_t now_stamp() = 0;
  virtual std::optional<std::string> environment(const std::string& name) = 0;
  virtual std::string working_directory() = 0;
  // The host directory that is the root of a drive (letter 'A' to 'Z'), if mapped.
  virtual std::optional<std::string> drive_root(char letter) = 0;
  // One line naming a drive setting that can give no drive (without a line
  // end), or empty when every setting is sound.
  virtual std::string drive_mapping_problem() = 0;
  // The user the process acts for, where files have owners (the effective
  // user id on POSIX); nothing on a host without owners.
  virtual std::optional<std::uint32_t> user_identity() { return std::nullopt; }
  // Whether a path names its place without the working directory.
  virtual bool is_absolute_path(std::string_view path) = 0;
  // The line for a working directory that lies on no drive, with %s for it.
  virtual std::string_view unmapped_working_directory_message() = 0;
  // A name part that tells this process from every other, on this machine
  // and on any other sharing a folder with it (machine and process), without
  // '/', '\\' or '.'.
  virtual std::string process_tag() = 0;
  // Whether a process_tag() names a process of this machine that is gone; a
  // live process's and another machine's never do.
  virtual bool process_gone(std::string_view tag) = 0;
};

}  // namespace platform
