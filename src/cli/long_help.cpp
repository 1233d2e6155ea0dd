// --help and --version: the short help and the version in the form Linux
// users expect of a command. -? keeps printing the DOS manual.
#include <span>

#include "cli/long_options.h"

namespace cli {

namespace {

// One line of the help: a switch, an option or a variable and what it does.
struct HelpLine {
  // Both views point at string literals, which live as long as the program, so long_help_options
  // can hand the names out without copying their text.
  std::string_view name;
  std::string_view text;
};

// The tests want the help to open with this text and the word "Usage:" to appear once, so no later
// heading may repeat it.
constexpr std::string_view usage =
    "Usage: vornikat FILESPEC... SWITCH... [OPTION]...\n"
    "Give files unique DOS-style names: rename, move or copy every file matching\n"
    "up to ten DOS file names or wildcard patterns (quote them: '*.DAT').\n";

constexpr std::string_view switchesHeading =
    "\nSwitches (begin with - or /; one naming switch of -d, -f, -j, -s):\n";
// The texts begin after 20 columns and the tests allow lines of 80, which leaves 60 characters for
// each text in these tables.
constexpr HelpLine switchLines[] = {
    {"-d[:ymd]", "date text in the order given, then letters A to ZZ"},
    {"-f:template", "a template of Y M D S L J F E and [text] (see -?)"},
    {"-j", "the day of the year 000 to 365 as the extension"},
    {"-s", "the first free number 000 to 999 as the extension"},
    {"-a[:nnn]", "count on across file specs, from nnn"},
    {"-h", "with -s: go on after the highest number present"},
    {"-p:path", "destination folder; another drive: copy, check, delete"},
    {"-c", "copy instead of renaming"},
    {"-v", "report every file"},
    {"-?", "print the full DOS manual (exit status 1)"},
};

constexpr std::string_view optionsHeading = "\nOptions:\n";
// The tests pass each name listed here to read_long_option, so an entry added to this table must
// be read there as well.
constexpr HelpLine optionLines[] = {
    {"--preview", "show what a run would do; change nothing"},
    {"--journal=FILE", "record every transfer in FILE before and after it"},
    {"--undo=FILE", "take back the transfers FILE records, last first"},
    {"--status=strict", "exit 4 when a file failed, 5 when nothing matched"},
    {"--errors=stderr", "print the A, E and W messages on standard error"},
    {"--once", "never take again a file this run made"},
    {"--free", "give a template's S or L the next free value"},
    {"--mkdir", "make the missing folders of -p; the undo removes them"},
    {"--verify=content", "compare every copy with its source byte for byte"},
    {"--progress", "show files done, bytes and rate on a terminal"},
    {"--date=WHEN", "today, yesterday, modified (each file's) or YYYY-MM-DD"},
    {"--utc", "take the calendar day in UTC"},
    {"--", "end the switches: every later word is a file spec"},
    {"--help", "print this help and exit"},
    {"--version", "print the version and licence and exit"},
};

constexpr std::string_view environmentHeading = "\nEnvironment:\n";
constexpr HelpLine environmentLines[] = {
    {"VORNIKAT_DRIVE_C", "host folder that is drive C's root (unset: /)"},
    {"VORNIKAT_DRIVE_x", "the same for each drive letter x from A to Z"},
    {"COMSPEC", "the command interpreter that runs COPY"},
};

// The exit statuses are written out by hand here, so a changed status constant elsewhere needs a
// change in this text too.
constexpr std::string_view closing =
    "\nExit status: 0 when the run went through (a file that could not be named\n"
    "is reported by its E or W line); 1 for a command-line error, -?, a run that\n"
    "could not start, or a journal or undo that failed. With --status=strict:\n"
    "4 when a file was not transferred or its source kept, 5 when no file spec\n"
    "matched anything. 8 when memory ran out (the run ends before the next\n"
    "file). A run ended by a signal ends by that signal.\n"
    "\nThe full manual: vornikat -?   The man page: man vornikat\n";

// VORNIKAT_VERSION has to be a string literal, because it is joined with its neighbours at compile
// time.
constexpr std::string_view versionText =
    "VORNIKAT " VORNIKAT_VERSION
    "\n"
    "Copyright (C) 2026 VORNIKAT developers.\n"
    "License MIT: <https://opensource.org/license/mit>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

constexpr std::size_t nameColumn = 2;
// Counted from the start of the line, so the two blanks of nameColumn are part of it.
constexpr std::size_t textColumn = 20;
constexpr int answeredStatus = 0;
constexpr int writeFailedStatus = 1;

// The heading is written as it stands and must bring its own line ends. Each entry is put together
// as one string and then written in one call.
void print_lines(platform::Output& out, std::string_view heading, std::span<const HelpLine> lines) {
  out.write(heading);
  for (const HelpLine& line : lines) {
    std::string text(nameColumn, ' ');
    text += line.name;
    // Pads the name up to the text column but leaves at least one blank. "-j" makes 4 characters
    // with its indent and grows to 20; a name of 18 characters would make 20 and grow to 21, which
    // moves its text one column to the right instead of letting the two touch.
    text.resize(std::max(text.size() + 1, textColumn), ' ');
    text += line.text;
    text += '\n';
    out.write(text);
  }
}

// The answer is only given when standard output took all of it.
int answered(platform::Output& out) {
  // The flush must come before the question: text still held back could fail later, and
  // write_failed() would not know of it yet.
  out.flush();
  if (!out.write_failed()) return answeredStatus;
  out.report_write_failure();
  return writeFailedStatus;
}

}  // namespace

// Neither flushes nor checks the output; a caller that needs an exit status goes through
// answer_help.
void print_long_help(platform::Output& out) {
  out.write(usage);
  print_lines(out, switchesHeading, switchLines);
  print_lines(out, optionsHeading, optionLines);
  print_lines(out, environmentHeading, environmentLines);
  out.write(closing);
}

std::vector<std::string_view> long_help_options() {
  std::vector<std::string_view> names;
  // Walks the option table alone, so the DOS switches and the environment variables are not among
  // the names.
  for (const HelpLine& line : optionLines) names.push_back(line.name);
  return names;
}

int answer_help(platform::Output& out) {
  print_long_help(out);
  return answered(out);
}

int answer_version(platform::Output& out) {
  out.write(versionText);
  return answered(out);
}

}  // namespace cli
