#pragma once

#include <string>
#include <string_view>

namespace help {

// Turns the manual's source text into a section 1 man page: NAME and SYNOPSIS,
// then the manual without its heading line as DESCRIPTION, verbatim in no-fill
// mode so that its hand-made layout survives, then `hostSections` (roff, the
// sections on the host, the environment, the status, the messages and the
// files) as they stand. Characters of the manual that roff would read as
// requests or typeset as typographic glyphs are escaped to print as ASCII.
std::string make_man_page(std::string_view source, std::string_view hostSections,
                          std::string_view version);

}  // namespace help
