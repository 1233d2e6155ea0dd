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

// The long options stand beside the DOS switches; the stored manual, which
// -? prints, keeps to the switches.
constexpr std::string_view longOptionsSection =
    ".SH LONG OPTIONS\n"
    "An argument that begins with \\fB\\-\\-\\fR is a long option, read by its whole word; it may\n"
    "stand anywhere on the command line. Any other \\fB\\-\\-\\fIword\\fR is an illegal switch (A001).\n"
    ".TP\n"
    ".B \\-\\-help\n"
    "Prints what \\fB\\-?\\fR prints, with exit status 0.\n"
    ".TP\n"
    ".B \\-\\-version\n"
    "Prints the program's name and version on one line, with exit status 0.\n"
    ".TP\n"
    ".B \\-\\-preview\n"
    "Runs over an overlay that reads the real directories and keeps every change in memory:\n"
    "the names, the E and W messages and the exit status are the real run's, nothing on disk\n"
    "changes and no interpreter runs. Each transfer prints \\fBWould rename\\fR, \\fBWould copy\\fR\n"
    "or \\fBWould move\\fR \\fIsource\\fR \\fBto\\fR \\fIdestination\\fR in place of the \\fB\\-v\\fR line.\n"
    ".TP\n"
    ".BI \\-\\-journal= file\n"
    "Appends to \\fIfile\\fR (a host path; JSON Lines after a header line) a record before each\n"
    "transfer starts and one after its check, each on stable storage before the program goes on.\n"
    "Bytes of a name that are no UTF-8 are written as \\fB\\eudc80\\fR to \\fB\\eudcff\\fR.\n"
    ".TP\n"
    ".BI \\-\\-undo= file\n"
    "Takes the journal's completed transfers back, last first, only where the file at the new\n"
    "name is still the one the run made and the old name is free; anything else is reported and\n"
    "left alone. The undo appends its own records, so nothing is taken back twice.\n";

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
    source.remove_prefix(source.find('\n') + 1);
  }
  return source;
}

}  // namespace

std::string make_man_page(std::string_view source, std::string_view version) {
  std::string page = ".TH VORNIKAT 1 \"\" \"VORNIKAT ";
  page.append(version).append("\" \"User Commands\"\n").append(pageHead);
  std::string_view body = body_of(source);
  while (!body.empty()) {
    std::size_t end = body.find('\n');
    std::string_view line = body.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    page += roff_line(line);
    body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
  }
  return page.append(pageTail).append(longOptionsSection);
}

}  // namespace help
