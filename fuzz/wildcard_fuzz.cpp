// The DOS wildcard matcher against a model written another way: each field of
// the pattern becomes a regular expression over the hex digits of the name's
// bytes, and the two must agree on every pattern and every stored name. The
// model also judges which patterns are valid at all.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/wildcard.h"

namespace {

std::string hex(std::string_view text) {
  static const char digits[] = "0123456789abcdef";
  std::string result;
  for (unsigned char c : text) {
    result.push_back(digits[c >> 4]);
    result.push_back(digits[c & 15]);
  }
  return result;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The expression one pattern field stands for, for a field of `length` bytes:
// characters past the length are dropped, a '*' matches whatever is left, a
// '?' matches any byte, and the '?'s at the end of the field (or before the
// '*') may also match the blank padding, that is: nothing.
std::string field_expression(std::string_view field, std::size_t length) {
  auto star = field.find('*');
  bool open = star != std::string_view::npos;
  std::string_view prefix = field.substr(0, star);
  if (prefix.size() >= length) {
    prefix = prefix.substr(0, length);
    open = false;
  }
  std::size_t trailing = 0;
  while (trailing < prefix.size() && prefix[prefix.size() - 1 - trailing] == '?') ++trailing;
  std::string expression;
  for (char c : prefix.substr(0, prefix.size() - trailing)) {
    expression += c == '?' ? std::string("[0-9a-f]{2}") : hex(std::string(1, upper(c)));
  }
  if (trailing > 0) expression += "([0-9a-f]{2}){0," + std::to_string(trailing) + "}";
  if (open) expression += "([0-9a-f]{2})*";
  return expression;
}

bool model_matches(std::string_view pattern, std::string_view name) {
  auto split = [](std::string_view text) {
    auto dot = text.find('.');
    return std::pair(text.substr(0, dot),
                     dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1));
  };
  auto [patternBase, patternExtension] = split(pattern);
  auto [nameBase, nameExtension] = split(name);
  return std::regex_match(hex(nameBase), std::regex(field_expression(patternBase, 8))) &&
         std::regex_match(hex(nameExtension), std::regex(field_expression(patternExtension, 3)));
}

bool model_device(std::string_view base) {
  std::string cut;
  for (char c : base.substr(0, 8)) cut.push_back(upper(c));
  for (const char* device : {"CON", "AUX", "PRN", "NUL", "CLOCK$", "COM1", "COM2", "COM3", "COM4",
                             "LPT1", "LPT2", "LPT3"}) {
    if (cut == device) return true;
  }
  return false;
}

bool model_valid_pattern(std::string_view pattern) {
  auto dot = pattern.find('.');
  std::string_view base = pattern.substr(0, dot);
  if (base.empty()) return false;
  if (dot != std::string_view::npos && pattern.find('.', dot + 1) != std::string_view::npos)
    return false;
  bool wildcard = false;
  for (char c : pattern) {
    if (c == '*' || c == '?') {
      wildcard = true;
    } else if (c != '.' && !fuzz::reference_name_char(c)) {
      return false;
    }
  }
  return wildcard || !model_device(base);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parts = fuzz::fields(data, size, 2);
  const std::string& pattern = parts[0];
  if (pattern.size() > 64) return 0;  // the regular expressions grow with it
  std::optional<std::string> fcb = platform::fcb_template(pattern);
  if (fcb.has_value() != model_valid_pattern(pattern))
    fuzz::broken("a pattern is refused exactly when the model refuses it", fuzz::shown(pattern));
  if (fcb && fcb->size() != 11) fuzz::broken("a template has 11 bytes", fuzz::shown(pattern));

  if (parts.size() < 2) return 0;
  std::optional<std::string> name = platform::dos_name_of(parts[1]);
  if (!name) return 0;
  if (!fuzz::is_stored_dos_name(*name))
    fuzz::broken("a DOS name of a component is a stored 8.3 name", fuzz::shown(parts[1]));
  std::string form = platform::fcb_form(*name);
  if (form.size() != 11 || platform::name_of_form(form) != *name)
    fuzz::broken("a name goes to its 11-byte form and back", fuzz::shown(*name));
  if (!fcb) return 0;
  bool matches = platform::fcb_matches(*fcb, form);
  if (matches != model_matches(pattern, *name))
    fuzz::broken("the matcher agrees with the model",
                 fuzz::shown(pattern) + " against " + fuzz::shown(*name) +
                     (matches ? ": matched" : ": not matched"));
  return 0;
}
