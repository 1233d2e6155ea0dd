#pragma once

#include <string>

#include "platform/host.h"

namespace platform {

// The POSIX host: drives come from VORNIKAT_DRIVE_A to VORNIKAT_DRIVE_Z, and
// drive C is the host root unless mapped.
class PosixHost : public Host {
 public:
  explicit PosixHost(std::string programPath);

  int list_directory(const std::string& dir, std::vector<std::string>& names) override;
  int stat(const std::string& path, HostStat& result) override;
  std::int64_t change_tick() override;
  std::int64_t now_stamp() override;
  int rename_no_replace(const std::string& from, const std::string& to) override;
  int remove_file(const std::string& path) override;
  int sync(const std::string& path) override;
  int copy_file_no_replace(const std::string& from, const std::string& to) override;
  HostDate local_date() override;
  std::optional<std::string> environment(const std::string& name) override;
  std::string working_directory() override;
  std::optional<std::string> drive_root(char letter) override;
  std::string program_directory() override;
  bool is_runnable(const std::string& path) override;
  int run_program(const std::string& path, const std::vector<std::string>& args) override;

 private:
  std::string programPath_;
};

}  // namespace platform
