// The date parts as the built program writes them in different years, and
// the manual's statements of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

using Names = std::vector<std::string>;

// Noon of the given day becomes the run's clock, so the expected names depend neither on the real
// date nor on a moment close to midnight.
RunSpec on(const std::string& date, std::vector<std::string> args) {
  RunSpec spec;
  spec.args = std::move(args);
  spec.fakeDate = true;
  spec.fakeDateAt = date + " 12:00:00";
  return spec;
}

TEST(NamingEndToEnd, WritesTheYearAsItsLastTwoDigits) {
  VORNIKAT_REQUIRE_FAKETIME();
  struct Case {
    const char* date;
    const char* dateLetters;  // -d:ymd
    const char* templated;    // -f:YMD.J
    const char* yearFirst;    // -f:[Y]Y: the text Y, then the year alone
  };
  // J counts from zero: 4 July 2009 follows 181 days of January to June and 3 of July, hence 184,
  // and 29 February 2024 gives 31 + 28 = 059.
  const Case cases[] = {
      {"1989-12-25", "891225A.DAT", "891225.358", "Y89"},
      {"1999-12-31", "991231A.DAT", "991231.364", "Y99"},
      {"2000-01-01", "000101A.DAT", "000101.000", "Y00"},
      {"2009-07-04", "090704A.DAT", "090704.184", "Y09"},
      {"2024-02-29", "240229A.DAT", "240229.059", "Y24"},
      {"2026-12-24", "261224A.DAT", "261224.357", "Y26"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    Tree tree;
    tree.file("c/A.DAT", "a");
    tree.file("c/B.DAT", "b");
    tree.file("c/C.DAT", "c");
    // The runs share one tree, so each names its own source; the contents a, b and c then show
    // which file got which name.
    RunResult r = tree.run(on(c.date, {"A.DAT", "-d:ymd"}));
    EXPECT_EQ(r.out, "");
    r = tree.run(on(c.date, {"B.DAT", "-f:YMD.J"}));
    EXPECT_EQ(r.out, "");
    r = tree.run(on(c.date, {"C.DAT", "-f:[Y]Y"}));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(tree.read(std::string("c/") + c.dateLetters), "a");
    EXPECT_EQ(tree.read(std::string("c/") + c.templated), "b");
    EXPECT_EQ(tree.read(std::string("c/") + c.yearFirst), "c");
  }
}

// Six characters of date leave two for the letters: A to Z, then AA on.
TEST(NamingEndToEnd, GivesThirtyFilesOfOneDayTheirLettersAfter1999) {
  VORNIKAT_REQUIRE_FAKETIME();
  Tree tree;
  Names expected;
  // Starting at 100 keeps the numbers at three digits, so F100 to F129 sort in the order they were
  // made.
  for (int i = 0; i < 30; ++i) {
    std::string number = std::to_string(100 + i);
    tree.file("c/F" + number + ".DAT", number);
    // i = 25 gives Z, 26 gives AA and 29 gives AD.
    std::string letters = i < 26 ? std::string(1, static_cast<char>('A' + i))
                                 : std::string("A") + static_cast<char>('A' + i - 26);
    expected.push_back("261224" + letters + ".DAT");
  }
  RunResult r = tree.run(on("2026-12-24", {"*.DAT", "-d:ymd"}));
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 0);
  // The names were built as A to Z, then AA on, but list() sorts by character, which puts AA
  // between A and B.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(tree.list("c"), expected);
  // The contents tie letters to sources: F100 comes first, F125 takes the last single letter and
  // F129 the last double one.
  EXPECT_EQ(tree.read("c/261224A.DAT"), "100");
  EXPECT_EQ(tree.read("c/261224Z.DAT"), "125");
  EXPECT_EQ(tree.read("c/261224AD.DAT"), "129");
}

TEST(CommandLine, ManualCountsTheDayOfTheYearFromZero) {
  Tree tree;
  RunResult r = tree.run({.args = {"-?"}});
  EXPECT_NE(r.out.find("          of the year) as the extension, 000 through 365\n"
                       "          (sometimes)."),
            std::string::npos);
  EXPECT_NE(r.out.find("             J = Day of the year, 3 digits 000 to 365, as\n"),
            std::string::npos);
  // With counting from zero even a leap year ends at 365, so 366 may appear nowhere in the manual.
  EXPECT_EQ(r.out.find("366"), std::string::npos);
  EXPECT_NE(r.out.find("             Y = Year,  2 digits, leading 0 if needed.\n"),
            std::string::npos);
}

}  // namespace
}  // namespace e2e
