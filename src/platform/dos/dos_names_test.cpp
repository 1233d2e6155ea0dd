/*
 * Checks the 8.3 name rules with tables that pair an input with its expected form, a null pointer
 * standing for a refusal. Typed names go through dos_name_of, host names through visible_dos_name,
 * and the case folding is tried on the bytes at the edges of each alphabet. The last test joins
 * the two functions: what the first one stores, the second must show unchanged.
 */
#include "platform/dos/dos_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace platform {
namespace {

// Characters are checked over the whole component before anything is cut, so ABCDEFGHI+ is refused
// although its plus stands tenth. The device check compares whole bases: CON is refused, while
// CONSOLE, with seven letters, passes.
TEST(DosNameOf, CutsUpperCasesAndRefuses) {
  struct Case {
    const char* description;
    const char* typed;
    const char* expected;  // nullptr: invalid
  } cases[] = {
      {"a plain name", "this.dat", "THIS.DAT"},
      {"cut to 8 and 3", "longername.text", "LONGERNA.TEX"},
      {"a trailing dot dropped", "FRED.", "FRED"},
      {"no extension", "readme", "README"},
      {"legal punctuation", "%&()^!~$.#@", "%&()^!~$.#@"},
      {"bytes above 127 pass and keep their case", "caf\xe9", "CAF\xe9"},
      {"a second dot", "A.B.C", nullptr},
      {"a leading dot", ".profile", nullptr},
      {"an empty base", ".", nullptr},
      {"empty", "", nullptr},
      {"a blank", "A B.TXT", nullptr},
      {"a plus", "A+B", nullptr},
      {"each refused character", "A\"B", nullptr},
      {"brackets", "A[1]", nullptr},
      {"a colon", "A:B", nullptr},
      {"less than", "A<B", nullptr},
      {"a pipe", "A|B", nullptr},
      {"equals", "A=B", nullptr},
      {"a semicolon", "A;B", nullptr},
      {"a comma", "A,B", nullptr},
      {"a star", "A*", nullptr},
      {"a question mark", "A?", nullptr},
      {"a control character", "A\tB", nullptr},
      {"DEL", "A\x7f", nullptr},
      {"a refused character past the cut", "ABCDEFGHI+", nullptr},
      {"a device", "con", nullptr},
      {"a device with an extension", "NUL.LST", nullptr},
      {"clock$", "CLOCK$", nullptr},
      {"com4", "com4.x", nullptr},
      {"lpt3", "LPT3", nullptr},
      {"com5 is no device", "COM5", "COM5"},
      {"a device name longer than 8 is cut first", "CONSOLE", "CONSOLE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    auto got = dos_name_of(c.typed);
    if (!c.expected) {
      // The streamed value is evaluated only when the expectation fails, and then got holds a
      // name, so an empty optional is not dereferenced.
      EXPECT_FALSE(got.has_value()) << *got;
    } else {
      // The fallback text contains characters refused in DOS names, so a wrong refusal cannot pass
      // as a match.
      EXPECT_EQ(got.value_or("<none>"), c.expected);
    }
  }
}

// Folding moves a-z and A-Z alone: the bytes just outside either range
// ('@' before A, '[' after Z, '`' before a, '{' after z) and bytes above 7Fh
// keep their value both ways.
TEST(DosCase, FoldsTheTwoAlphabetsAndNothingBesideThem) {
  struct Case {
    char c;
    char upper;
    char lower;
  } cases[] = {
      {'@', '@', '@'},          {'A', 'A', 'a'},          {'Z', 'Z', 'z'},          {'[', '[', '['},
      {'`', '`', '`'},          {'a', 'A', 'a'},          {'z', 'Z', 'z'},          {'{', '{', '{'},
      {'\x80', '\x80', '\x80'}, {'\xe1', '\xe1', '\xe1'}, {'\xc1', '\xc1', '\xc1'},
  };
  for (const Case& c : cases) {
    // The cast keeps bytes above 7Fh positive where char is signed: E1h is reported as 225, not
    // -31.
    SCOPED_TRACE(std::string("character code ") + std::to_string(static_cast<unsigned char>(c.c)));
    EXPECT_EQ(dos_upper(c.c), c.upper);
    EXPECT_EQ(dos_lower(c.c), c.lower);
  }
  // The same bytes in names: only the letters change.
  EXPECT_EQ(dos_name_of("@az{.`z"), std::optional<std::string>("@AZ{.`Z"));
}

// Cutting shows up as a difference in length: longfilename.txt has 16 characters, its stored form
// LONGFILE.TXT 12, so it is not shown. FRED. loses its dot and fails the same way.
TEST(VisibleDosName, ShowsOnlyHostNamesThatAreAlready83) {
  struct Case {
    const char* description;
    const char* hostName;
    const char* expected;  // nullptr: not seen
  } cases[] = {
      {"upper case", "A.TXT", "A.TXT"},
      {"lower case is folded", "a.txt", "A.TXT"},
      {"mixed case", "ReadMe", "README"},
      {"a long name is not seen", "longfilename.txt", nullptr},
      {"a long extension is not seen", "A.TEXT", nullptr},
      {"a trailing dot is not seen", "FRED.", nullptr},
      {"a dotfile is not seen", ".hidden", nullptr},
      {"a device is not seen", "con.txt", nullptr},
      {"two dots are not seen", "a.tar.gz", nullptr},
      {"a blank is not seen", "my file", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    auto got = visible_dos_name(c.hostName);
    if (!c.expected) {
      EXPECT_FALSE(got.has_value());
    } else {
      EXPECT_EQ(got.value_or("<none>"), c.expected);
    }
  }
}

TEST(DosNames, EveryNameTheLayerCanCreateIsOneItsViewShows) {
  // A created name is dos_name_of(typed); the view shows visible_dos_name(host).
  for (const char* typed : {"a.txt", "longername.text", "FRED.", "x", "%&()^!~$.#@", "COM5"}) {
    SCOPED_TRACE(typed);
    auto created = dos_name_of(typed);
    ASSERT_TRUE(created.has_value());
    // A second pass must neither cut nor refuse: longername.text is stored as LONGERNA.TEX, twelve
    // characters that come back as they are.
    EXPECT_EQ(visible_dos_name(*created), created);
  }
}

}  // namespace
}  // namespace platform
