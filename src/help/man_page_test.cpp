/*
 * Tests the man page at three levels. The MakeManPage tests call make_man_page on short strings
 * and look at the roff it returns. Other tests read the page on disk and compare it with a fresh
 * build from the same inputs, or with the message codes found in the sources. The rendering tests
 * run the host's man on that page and compare what it prints, and are skipped where man is
 * missing.
 */
#include "help/man_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "help/manual_files.h"

namespace help {
namespace {

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A final LF does not produce an extra empty line, and a last line without one is still kept.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Standard output of a shell command; standard error goes to `errors`.
std::string run_command(const std::string& command, std::string& errors) {
  // mkstemp writes the name it chose over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char errorPath[] = "/tmp/vornikat_man_XXXXXX";
  int errorFile = mkstemp(errorPath);
  if (errorFile < 0) return "";
  std::string output;
  // The pipe carries standard output alone. The redirection is added to the end of the string, so
  // in a chain of commands it would apply to the last one only.
  if (FILE* pipe = popen((command + " 2>" + errorPath).c_str(), "r")) {
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
      output.append(chunk, n);
    // pclose waits for the command to finish, so the error file is complete when it is read below.
    pclose(pipe);
  }
  errors = read_file(errorPath);
  std::remove(errorPath);
  return output;
}

TEST(MakeManPage, EscapesWhatRoffWouldReadOrRetypeset) {
  struct Case {
    const char* description;
    std::string line;
    std::string roff;
  };
  const Case cases[] = {
      {"plain text is kept", "Renames files.", "Renames files."},
      {"a leading dot is not a request", ".S        is illegal", "\\&.S        is illegal"},
      {"a hyphen stays a hyphen-minus", "-d:format", "\\-d:format"},
      {"quotes stay ASCII, a leading one is no request", "'code nn'", "\\(aqcode nn\\(aq"},
      {"a backslash is printed", "A:\\DIR\\", "A:\\eDIR\\e"},
      {"a caret stays ASCII", "hit ^C", "hit \\(haC"},
      {"leading blanks are kept", "   x", "   x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    std::string page = make_man_page(c.line + "\n", "", "9.9");
    // Matching from .nf to .fi shows that the escaped line is the whole body, with nothing added
    // before or after it.
    EXPECT_NE(page.find("\n.nf\n" + c.roff + "\n.fi\n"), std::string::npos) << page;
  }
}

TEST(MakeManPage, LeavesOutTheHeadingAndNamesTheVersion) {
  // The source has a heading, an empty line and a CR LF line end, so one call covers the removal
  // of all three.
  std::string page = make_man_page("Extended help information:\n\nBody.\r\n", ".SH FILES\n", "9.9");
  EXPECT_EQ(page.find("Extended help information:"), std::string::npos);
  EXPECT_TRUE(page.ends_with("\n.nf\nBody.\n.fi\n.SH FILES\n")) << page;
  EXPECT_EQ(page.rfind(".TH VORNIKAT 1 \"\" \"VORNIKAT 9.9\"", 0), 0u);
}

TEST(GeneratedManPage, IsMadeFromTheCurrentManual) {
  std::string source = read_file(manualSourcePath);
  ASSERT_FALSE(source.empty()) << "cannot read " << manualSourcePath;
  std::string sections = read_file(manSectionsPath);
  ASSERT_FALSE(sections.empty()) << "cannot read " << manSectionsPath;
  // A byte-for-byte comparison, so a page left over from an older manual, older host sections or
  // another version fails.
  EXPECT_EQ(read_file(manPagePath), make_man_page(source, sections, VORNIKAT_VERSION));
}

// Drops each empty line that follows another: man shows a run of empty lines
// as one.
std::vector<std::string> squeeze_empty_lines(const std::vector<std::string>& lines) {
  std::vector<std::string> squeezed;
  for (const std::string& line : lines) {
    // The lines "a", "", "", "b" become "a", "", "b". A run at the very start also keeps one empty
    // line.
    if (line.empty() && !squeezed.empty() && squeezed.back().empty()) continue;
    squeezed.push_back(line);
  }
  return squeezed;
}

// man renders the page body indented by seven columns; past that, each line
// must be the manual's own.
TEST(GeneratedManPage, RendersTheManualLineForLine) {
  // The shell returns a nonzero status when it finds no man command, and the test is then skipped,
  // not failed.
  if (std::system("command -v man >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "man is not installed (Debian: man-db and groff-base)";
  }
  std::string errors;
  // The fixed width and locale keep the result independent of the user's settings, cat stands in
  // for the pager, and -l formats the file at the given path without searching for an installed
  // page.
  std::string rendered = run_command(
      std::string("MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -P cat -l '") + manPagePath + "'",
      errors);
  EXPECT_EQ(errors, "") << "man reported problems";
  std::vector<std::string> page = lines_of(rendered);
  std::vector<std::string> manual = lines_of(read_file(manualSourcePath));
  // Guards the erase of two lines below and leaves at least one line for front().
  ASSERT_GT(manual.size(), 2u);
  manual.erase(manual.begin(), manual.begin() + 2);  // heading and empty line
  manual = squeeze_empty_lines(manual);
  // The NAME and SYNOPSIS parts come first in the rendered page, so the comparison starts at the
  // first line equal to the manual's first body line.
  auto first = std::find(page.begin(), page.end(), "       " + manual.front());
  ASSERT_NE(first, page.end()) << rendered;
  // first[i] below is not range-checked, so the page must have at least as many lines left as the
  // manual.
  ASSERT_GE(page.end() - first, static_cast<std::ptrdiff_t>(manual.size()));
  for (std::size_t i = 0; i < manual.size(); ++i) {
    SCOPED_TRACE("manual line " + std::to_string(i + 3));
    // Empty lines are compared without the indent, because man prints no trailing blanks on them.
    EXPECT_EQ(first[i], manual[i].empty() ? "" : "       " + manual[i]);
  }
}

bool is_message_code(std::string_view text) {
  // The length is tested first, so the indexing after it stays in range. The casts are needed
  // because isdigit is undefined for negative char values.
  return text.size() == 6 && (text[0] == 'A' || text[0] == 'E' || text[0] == 'W') &&
         std::isdigit(static_cast<unsigned char>(text[1])) &&
         std::isdigit(static_cast<unsigned char>(text[2])) &&
         std::isdigit(static_cast<unsigned char>(text[3])) && text.substr(4) == ":-";
}

// Every message code that the programs' sources print, as "A016:-"; the
// sources are the folder above the manual's.
std::set<std::string> message_codes_in_sources() {
  std::set<std::string> codes;
  auto sources = std::filesystem::path(manualSourcePath).parent_path().parent_path();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(sources)) {
    std::string name = entry.path().filename().string();
    // Test sources are left out because they quote codes as expected text, as this one does,
    // without the program printing them.
    if (!name.ends_with(".cpp") || name.ends_with("_test.cpp")) continue;
    std::string text = read_file(entry.path().string().c_str());
    // Looks for the ":-" that ends a code and then steps back four characters: a match at 10 gives
    // the six characters from 6 to 11. A match before index 4 has no room for a code, and at - 4
    // would wrap around.
    for (auto at = text.find(":-"); at != std::string::npos; at = text.find(":-", at + 1)) {
      if (at >= 4 && is_message_code(std::string_view(text).substr(at - 4, 6)))
        codes.insert(text.substr(at - 4, 6));
    }
  }
  return codes;
}

TEST(GeneratedManPage, ListsEveryMessageTheProgramPrintsUnderDiagnostics) {
  std::string page = read_file(manPagePath);
  auto diagnostics = page.find("\n.SH DIAGNOSTICS\n");
  ASSERT_NE(diagnostics, std::string::npos);
  // The search starts one character on so that it does not find this same heading again. If no
  // section follows, the length is larger than what remains and substr stops at the end of the
  // page.
  std::string section =
      page.substr(diagnostics, page.find("\n.SH ", diagnostics + 1) - diagnostics);
  std::set<std::string> codes = message_codes_in_sources();
  EXPECT_GE(codes.size(), 15u);  // the scan found the sources
  // Taken by value because the set's own elements are constant and the code is changed below.
  for (std::string code : codes) {
    SCOPED_TRACE(code);
    // The backslash goes in front of the last character, so "A016:-" becomes "A016:\-".
    code.insert(code.size() - 1, "\\");  // roff writes the hyphen as "\-"
    EXPECT_NE(section.find(code), std::string::npos);
  }
}

TEST(GeneratedManPage, RendersTheHostSectionsInOrder) {
  if (std::system("command -v man >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "man is not installed (Debian: man-db and groff-base)";
  }
  std::string errors;
  std::string rendered = run_command(
      std::string("MANWIDTH=80 LC_ALL=C.UTF-8 man -P cat -l '") + manPagePath + "'", errors);
  // Carried from one heading to the next, so each search starts at the previous match and a
  // heading out of order is not found.
  std::size_t at = 0;
  for (const char* heading : {"DESCRIPTION", "ON A POSIX HOST", "ENVIRONMENT", "EXIT STATUS",
                              "DIAGNOSTICS", "EXAMPLES", "FILES", "SEE ALSO"}) {
    SCOPED_TRACE(heading);
    // Headings are printed at the left margin, so the line ends on both sides keep the same words
    // in indented text from matching.
    at = rendered.find("\n" + std::string(heading) + "\n", at);
    ASSERT_NE(at, std::string::npos) << rendered;
  }
  // This is rendered text, so the hyphen is searched for without the backslash it has in the roff
  // source.
  EXPECT_NE(rendered.find("A016:- Destination path is longer than 143 characters:"),
            std::string::npos);
  EXPECT_NE(rendered.find("../libexec/vornikat/command.com"), std::string::npos);
}

}  // namespace
}  // namespace help
