#include "platform/dos/dos_names.h"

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
// one pass over the characters, and the name built in a buffer of its own.
std::optional<std::string> dos_name_of(std::string_view component) {
  const std::size_t size = component.size();
  std::size_t dot = size;
  for (std::size_t i = 0; i < size; ++i) {
    unsigned char c = static_cast<unsigned char>(component[i]);
    if (c == '.' && dot == size) {
      dot = i;
    } else if (!nameCharacters[c]) {
      return std::nullopt;  // a second dot is no name character either
    }
  }
  if (dot == 0 || is_device_name(component.substr(0, dot))) return std::nullopt;
  char name[baseLength + 1 + extensionLength];
  std::size_t length = std::min(dot, baseLength);
  for (std::size_t i = 0; i < length; ++i) name[i] = dos_upper(component[i]);
  std::size_t extension = dot < size ? std::min(size - dot - 1, extensionLength) : 0;
  if (extension > 0) {
    name[length++] = '.';
    for (std::size_t i = 0; i < extension; ++i) name[length++] = dos_upper(component[dot + 1 + i]);
  }
  return std::string(name, length);
}

std::optional<std::string> visible_dos_name(std::string_view hostName) {
  auto name = dos_name_of(hostName);
  if (!name || name->size() != hostName.size()) return std::nullopt;
  return name;
}

}  // namespace platform
