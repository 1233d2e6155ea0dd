/*
 * Matches DOS names against search patterns by bringing both to eleven fixed bytes and comparing
 * them position by position. fcb_template validates and expands a pattern, fcb_form lays out a
 * stored name, fcb_matches compares the two, and name_of_form turns a form back into a name.
 */
#include "platform/dos/wildcard.h"

#include "platform/dos/dos_names.h"

namespace platform {

namespace {

constexpr std::size_t baseLength = 8;
constexpr std::size_t formLength = 11;

// Fills one field of the template from `part`; false on a refused character.
bool fill_field(std::string_view part, std::string& out, std::size_t offset, std::size_t length) {
  // used never passes length, so further characters are dropped, but the loop still runs over them
  // and can refuse one.
  std::size_t used = 0;
  for (char c : part) {
    if (c == '*') {
      while (used < length) out[offset + used++] = '?';
      return true;
    }
    if (c != '?' && !is_name_char(c)) return false;
    if (used < length) out[offset + used++] = dos_upper(c);
  }
  return true;
}

}  // namespace

std::optional<std::string> fcb_template(std::string_view pattern) {
  auto dot = pattern.find('.');
  std::string_view base = pattern.substr(0, dot);
  std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
  if (base.empty() || extension.find('.') != std::string_view::npos) return std::nullopt;
  // Characters after a '*' are skipped without a look, as DOS skips them;
  // a refused character among them still makes the name invalid here.
  for (char c : pattern) {
    if (c != '*' && c != '?' && c != '.' && !is_name_char(c)) return std::nullopt;
  }
  // Only a literal device name is refused: CON fails, while CON* goes on to become CON and five
  // question marks.
  if (!has_wildcard(pattern) && is_device_name(base)) return std::nullopt;
  std::string result(formLength, ' ');
  if (!fill_field(base, result, 0, baseLength)) return std::nullopt;
  if (!fill_field(extension, result, baseLength, formLength - baseLength)) return std::nullopt;
  return result;
}

// Copies the bytes without folding or checking them, so the name must already be upper-cased to
// match a template's letters.
std::string fcb_form(std::string_view dosName) {
  std::string result(formLength, ' ');
  auto dot = dosName.find('.');
  std::string_view base = dosName.substr(0, dot);
  for (std::size_t i = 0; i < base.size() && i < baseLength; ++i) result[i] = base[i];
  if (dot != std::string_view::npos) {
    std::string_view extension = dosName.substr(dot + 1);
    for (std::size_t i = 0; i < extension.size() && baseLength + i < formLength; ++i)
      result[baseLength + i] = extension[i];
  }
  return result;
}

bool fcb_matches(std::string_view fcbTemplate, std::string_view form) {
  if (fcbTemplate.size() != formLength || form.size() != formLength) return false;
  for (std::size_t i = 0; i < formLength; ++i) {
    if (fcbTemplate[i] != '?' && fcbTemplate[i] != form[i]) return false;
  }
  return true;
}

// The form must hold at least eight bytes, or the second substr throws.
std::string name_of_form(std::string_view form) {
  std::string_view base = form.substr(0, baseLength);
  std::string_view extension = form.substr(baseLength);
  // For an all-blank base find_last_not_of gives npos, and adding 1 wraps to 0, which leaves the
  // base empty.
  base = base.substr(0, base.find_last_not_of(' ') + 1);
  auto last = extension.find_last_not_of(' ');
  extension = last == std::string_view::npos ? std::string_view() : extension.substr(0, last + 1);
  std::string name(base);
  if (!extension.empty()) name.append(".").append(extension);
  return name;
}

}  // namespace platform
