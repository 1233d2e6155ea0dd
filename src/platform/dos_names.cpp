#include "platform/dos_names.h"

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
  for (auto device : deviceNames) {
    if (base.size() != device.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < base.size() && same; ++i) same = dos_upper(base[i]) == device[i];
    if (same) return true;
  }
  return false;
}

bool has_wildcard(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

std::optional<std::string> dos_name_of(std::string_view component) {
  auto dot = component.find('.');
  std::string_view base = component.substr(0, dot);
  std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : component.substr(dot + 1);
  if (base.empty() || extension.find('.') != std::string_view::npos) return std::nullopt;
  for (char c : base) {
    if (!is_name_char(c)) return std::nullopt;
  }
  for (char c : extension) {
    if (!is_name_char(c)) return std::nullopt;
  }
  if (is_device_name(base)) return std::nullopt;
  std::string name;
  for (char c : base.substr(0, baseLength)) name.push_back(dos_upper(c));
  if (!extension.empty()) {
    name.push_back('.');
    for (char c : extension.substr(0, extensionLength)) name.push_back(dos_upper(c));
  }
  return name;
}

std::optional<std::string> visible_dos_name(std::string_view hostName) {
  auto name = dos_name_of(hostName);
  if (!name || name->size() != hostName.size()) return std::nullopt;
  return name;
}

}  // namespace platform
