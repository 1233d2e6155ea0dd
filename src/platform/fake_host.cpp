// Placeholder until the fake host lands.
#include "platform/fake_host.h"

namespace platform {
// Answers with fixed values and keeps nothing it is told: the setters ignore their arguments,
// lookups find nothing, and operations on files and programs report -1. The date and the working
// directory come from the members' initial values. No call is logged, and neither beforeCall nor
// failNext is consulted.
FakeHost::FakeHost() = default;
void FakeHost::map_drive(char, const std::string&) {}
void FakeHost::set_working_directory(const std::string&) {}
void FakeHost::add_directory(const std::string&) {}
void FakeHost::add_file(const std::string&, const std::string&, bool) {}
void FakeHost::add_other(const std::string&) {}
bool FakeHost::has(const std::string&) const { return false; }
std::string FakeHost::content(const std::string&) const { return {}; }
std::vector<std::string> FakeHost::names_in(const std::string&) const { return {}; }
void FakeHost::set_date(const HostDate&) {}
void FakeHost::set_environment(const std::string&, const std::string&) {}
void FakeHost::set_runnable(const std::string&) {}
// The names are left untouched, as is the result in stat, so a caller must test the return value
// before using them.
int FakeHost::list_directory(const std::string&, std::vector<std::string>&) { return -1; }
int FakeHost::stat(const std::string&, HostStat&) { return -1; }
std::int64_t FakeHost::change_tick() { return 1; }
std::int64_t FakeHost::now_stamp() { return 0; }
int FakeHost::rename_no_replace(const std::string&, const std::string&) { return -1; }
int FakeHost::remove_file(const std::string&) { return -1; }
int FakeHost::sync(const std::string&) { return -1; }
int FakeHost::copy_file_no_replace(const std::string&, const std::string&) { return -1; }
// Gives 25 December 1989, day 359 of the year: 334 days before December plus 25.
HostDate FakeHost::local_date() { return date_; }
// Means the variable is unset, which differs from one set to an empty string.
std::optional<std::string> FakeHost::environment(const std::string&) { return std::nullopt; }
std::string FakeHost::working_directory() { return workingDirectory_; }
std::optional<std::string> FakeHost::drive_root(char) { return std::nullopt; }
std::string FakeHost::program_directory() { return "/bin"; }
bool FakeHost::is_runnable(const std::string&) { return false; }
int FakeHost::run_program(const std::string&, const std::vector<std::string>&) { return -1; }
}  // namespace platform
