#include "platform/dos_names.h"

#include <algorithm>
#include <array>

namespace platform {

namespace {

constexpr std::size_t baseLength = 8;
constexpr std::size_t extensionLength = 3;
constexpr std::string_view refusedCharacters = " .\"/\\[]:<|>+=;,*?";
constexpr std::array<std::string_view, 12> deviceNames = {
    "CON", "AUX", "PRN", "NUL", "CLOCK$", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3"};

}  // namespace

char dos_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char dos_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Every listing runs each host name through these rules: a table, not a search.
constexpr std::array<bool, 256> nameCharacters = [] {
  std::array<bool, 256> table{};
  for (int byte = 0x20; byte < 0x100; ++byte) table[byte] = byte != 0x7f;
  for (char c : refusedCharacters) table[static_cast<unsigned char>(c)] = false;
  return table;
}();

bool is_name_char(char c) { return nameCharacters[static_cast<unsigned char>(c)]; }

bool is_device_name(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.')).substr(0, baseLength);
  // Most names are turned away here: every device name has three to six
  // characters and starts with one of five letters.
  if (base.size() < 3 || base.size() > 6) return false;
  char first = dos_upper(base[0]);
  if (first != 'C' && first != 'A' && first != 'P' && first != 'N' && first != 'L') return false;
  for (auto device : deviceNames) {
    if (base.size() != device.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < base.size() && same; ++i) same = dos_upper(base[i]) == device[i];
    if (same) return true;
  }
  return false;
}

bool has_wildcard(std::string_view text) {
  for (char c : text) {
    if (c == '*' || c == '?') return true;
  }
  return false;
}

// Every path of every service and every name of every listing passes here:
// one pass over the characters, and the name built in place.
std::optional<std::string> dos_name_of(std::string_view component) {
  std::size_t dot = component.size();
  for (std::size_t i = 0; i < component.size(); ++i) {
    char c = component[i];
    if (c == '.' && dot == component.size()) {
      dot = i;
    } else if (!is_name_char(c)) {
      return std::nullopt;  // a second dot is no name character either
    }
  }
  std::string_view base = component.substr(0, dot);
  std::string_view extension = component.substr(std::min(dot + 1, component.size()));
  if (base.empty() || is_device_name(base)) return std::nullopt;
  base = base.substr(0, baseLength);
  extension = extension.substr(0, extensionLength);
  std::string name(base.size() + (extension.empty() ? 0 : 1 + extension.size()), '.');
  for (std::size_t i = 0; i < base.size(); ++i) name[i] = dos_upper(base[i]);
  for (std::size_t i = 0; i < extension.size(); ++i)
    name[base.size() + 1 + i] = dos_upper(extension[i]);
  return name;
}

std::optional<std::string> visible_dos_name(std::string_view hostName) {
  auto name = dos_name_of(hostName);
  if (!name || name->size() != hostName.size()) return std::nullopt;
  return name;
}

}  // namespace platform
