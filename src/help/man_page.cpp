/*
 * Builds the man page in one pass: a title line with the version, a fixed head, the escaped
 * manual, a tail, then the host sections unescaped. body_of strips the heading before the text is
 * cut at each LF, and roff_line escapes each piece. The head turns filling off and the tail turns
 * it on again, so the host sections are filled normally.
 */
#include "help/man_page.h"

#include "help/help.h"

namespace help {

namespace {

constexpr std::string_view pageHead =
    ".SH NAME\n"
    "vornikat \\- give files unique names, DOS-style\n"
    ".SH SYNOPSIS\n"
    ".B vornikat\n"
    "\\fIfilename\\fR [\\fIfilename\\fR...] \\fI\\-switch\\fR(es)\n"
    ".SH DESCRIPTION\n"
    ".nf\n";

constexpr std::string_view pageTail = ".fi\n";

// roff escapes for characters that would otherwise not come out as typed.
std::string_view roff_escape(char c) {
  switch (c) {
    case '\\':
      return "\\e";
    case '-':
      return "\\-";
    case '\'':
      return "\\(aq";
    case '`':
      return "\\(ga";
    case '^':
      return "\\(ha";
    case '~':
      return "\\(ti";
    default:
      return {};
  }
}

std::string roff_line(std::string_view line) {
  // A leading dot would be read as a request.
  std::string out = line.starts_with('.') ? "\\&" : "";
  for (char c : line) {
    // An empty result means that the character has no escape and is copied as it is.
    std::string_view escaped = roff_escape(c);
    if (escaped.empty()) {
      out.push_back(c);
    } else {
      out.append(escaped);
    }
  }
  out.push_back('\n');
  return out;
}

// The heading line and the empty lines after it are left out.
std::string_view body_of(std::string_view source) {
  if (source.starts_with(manualHeading)) source.remove_prefix(manualHeading.size());
  while (source.starts_with('\n') || source.starts_with("\r\n")) {
    // The loop condition has just seen an LF at index 0 or 1, so find cannot fail here.
    source.remove_prefix(source.find('\n') + 1);
  }
  return source;
}

}  // namespace

std::string make_man_page(std::string_view source, std::string_view hostSections,
                          std::string_view version) {
  std::string page = ".TH VORNIKAT 1 \"\" \"VORNIKAT ";
  page.append(version).append("\" \"User Commands\"\n").append(pageHead);
  std::string_view body = body_of(source);
  while (!body.empty()) {
    std::size_t end = body.find('\n');
    // A last line without an LF gives npos, and substr then takes all that is left.
    std::string_view line = body.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    page += roff_line(line);
    body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
  }
  return page.append(pageTail).append(hostSections);
}

}  // namespace help
