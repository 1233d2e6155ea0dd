// Placeholder until the POSIX host lands.
#include "platform/posix_host.h"

namespace platform {
PosixHost::PosixHost(std::string programPath) : programPath_(std::move(programPath)) {}
int PosixHost::list_directory(const std::string&, std::vector<std::string>&) { return -1; }
int PosixHost::stat(const std::string&, HostStat&) { return -1; }
std::int64_t PosixHost::change_tick() { return 1; }
std::int64_t PosixHost::now_stamp() { return 0; }
int PosixHost::rename_no_replace(const std::string&, const std::string&) { return -1; }
int PosixHost::remove_file(const std::string&) { return -1; }
int PosixHost::sync(const std::string&) { return -1; }
HostDate PosixHost::local_date() { return {}; }
std::optional<std::string> PosixHost::environment(const std::string&) { return std::nullopt; }
std::string PosixHost::working_directory() { return "/"; }
std::optional<std::string> PosixHost::drive_root(char) { return std::nullopt; }
std::string PosixHost::program_directory() { return "/"; }
bool PosixHost::is_runnable(const std::string&) { return false; }
int PosixHost::run_program(const std::string&, const std::vector<std::string>&) { return -1; }
}  // namespace platform
