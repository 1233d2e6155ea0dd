#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The DOS name rules, in one place for every service.
//
// A name is valid when it has a base of at least one character, at most one
// dot, no leading dot, and none of the characters DOS refuses in a name:
// control characters (00h-1Fh, 7Fh), the blank and . " / \ [ ] : < | > + = ; ,
// and the wildcards * and ?. Bytes from 80h up are allowed, as DOS allows them.
// Case folding touches A-Z only.

// Upper-cases a-z; every other byte is left as it is. Inline: every name of
// every service and listing passes through here byte by byte.
inline char dos_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
// Lower-cases A-Z; every other byte is left as it is.
inline char dos_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// True for a character that may stand in a DOS name (wildcards excluded).
bool is_name_char(char c);
// True when the base part (before any dot, cut to 8, case ignored) is one of
// the reserved device names CON AUX PRN NUL CLOCK$ COM1-4 LPT1-3.
bool is_device_name(std::string_view name);
bool has_wildcard(std::string_view text);

// The form DOS stores a typed component in: cut to 8 and 3, upper-cased, a
// trailing dot dropped. Nothing for an invalid name, a wildcard or a device
// name. "." and ".." are not names here.
std::optional<std::string> dos_name_of(std::string_view component);

// The DOS name under which a host entry is seen: the host name upper-cased
// when it already is a valid 8.3 name (no cutting needed, no trailing dot, not
// a device); nothing when the DOS view does not show it (dotfiles included).
std::optional<std::string> visible_dos_name(std::string_view hostName);

}  // namespace platform
