/*
 * Builds this process's tag and judges whether the process in another tag is gone. Both use the
 * same cached machine name, shortened and cleaned in one place, so a tag written here is
 * recognised here.
 */
#include "platform/posix/posix_process_tag.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace platform {

namespace {

constexpr std::size_t longestMachine = 32;

std::string machine_name() {
  char name[256] = {};
  // The last byte stays zero, since a name cut short may come without an end.
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  std::string machine;
  for (const char* c = name; *c && machine.size() < longestMachine; ++c) {
    bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
    machine.push_back(plain ? *c : '_');
  }
  return machine;
}

// The machine's name does not change while the program runs.
const std::string& own_machine() {
  static const std::string machine = machine_name();
  return machine;
}

}  // namespace

std::string own_process_tag() {
  return own_machine() + "-" + std::to_string(static_cast<long>(getpid()));
}

uid_t own_user() {
  static const uid_t user = geteuid();
  return user;
}

bool tagged_process_gone(std::string_view tag) {
  std::size_t dash = tag.find('-');
  if (dash == std::string_view::npos || tag.substr(0, dash) != own_machine()) return false;
  std::string_view digits = tag.substr(dash + 1);
  long process = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), process);
  // Zero and negative numbers would make kill address whole groups of processes.
  if (error != std::errc() || end != digits.data() + digits.size() || process <= 0) return false;
  // Signal 0 only asks. A process of another user gives EPERM and so still exists; ESRCH alone
  // means gone.
  return kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}

}  // namespace platform
