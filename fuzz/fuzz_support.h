#pragma once

// Helpers shared by the fuzz targets: cutting an input into fields and
// stopping loudly when an invariant breaks.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// The input cut at every NUL byte; at most `limit` fields, the last one
// keeping the rest.
inline std::vector<std::string> fields(const std::uint8_t* data, std::size_t size,
                                       std::size_t limit) {
  std::vector<std::string> result(1);
  for (std::size_t i = 0; i < size; ++i) {
    char c = static_cast<char>(data[i]);
    if (c == '\0' && result.size() < limit) {
      result.emplace_back();
    } else {
      result.back().push_back(c);
    }
  }
  return result;
}

// Printable form of a text for a failure report.
inline std::string shown(std::string_view text) {
  std::string result;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      result.push_back(static_cast<char>(c));
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      result += escaped;
    }
  }
  return result;
}

[[noreturn]] inline void broken(const char* invariant, const std::string& detail) {
  std::fprintf(stderr, "invariant broken: %s\n  %s\n", invariant, detail.c_str());
  std::abort();
}

// The characters a DOS name may hold, written out independently of the
// program's own table: letters, digits, the punctuation DOS accepts, and
// every byte from 80h up.
inline bool reference_name_char(char c) {
  auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// A stored DOS name: 1 to 8 name characters, optionally a dot and 1 to 3 more,
// no lower-case letter.
inline bool is_stored_dos_name(std::string_view name) {
  auto dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (dot != std::string_view::npos && extension.empty()) return false;
  for (std::string_view field : {base, extension}) {
    for (char c : field) {
      if (!reference_name_char(c) || (c >= 'a' && c <= 'z')) return false;
    }
  }
  return true;
}

}  // namespace fuzz
