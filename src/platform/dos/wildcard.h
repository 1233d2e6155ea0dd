#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Find first's matching, as DOS does it: a name becomes an 11-byte FCB
// template, 8 for the base and 3 for the extension, blank padded and
// upper-cased. A '*' fills the rest of its field with '?' and whatever follows
// it in that field is skipped; characters beyond 8 or 3 are dropped; a '?'
// matches any byte, a padding blank included.

// The template of a search pattern (one path component). Nothing when the
// pattern is not a valid DOS name apart from its wildcards: empty, a leading
// or second dot, a refused character, or a device name without wildcards.
std::optional<std::string> fcb_template(std::string_view pattern);
// The 11-byte form of a stored DOS name (such as "THIS.DAT").
std::string fcb_form(std::string_view dosName);
// True when an 11-byte template matches an 11-byte form.
bool fcb_matches(std::string_view fcbTemplate, std::string_view form);
// The DOS name an 11-byte form stands for ("THIS    DAT" gives "THIS.DAT").
std::string name_of_form(std::string_view form);

}  // namespace platform
