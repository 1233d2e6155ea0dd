/*
 * Checks the eleven-byte matching in three steps: the templates built from patterns, the
 * comparison of a template with a name's form, and the way from a name to its form and back.
 * Expected templates are written out with their padding blanks, since a missing blank would change
 * the length and fail.
 */
#include "platform/dos/wildcard.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(FcbTemplate, BuildsTheTemplatesOfDosNotesSectionOne) {
  struct Case {
    const char* description;
    const char* pattern;
    const char* expected;  // nullptr: invalid
  } cases[] = {
      {"star alone", "*", "????????   "},
      {"star dot star", "*.*", "???????????"},
      {"star dot", "*.", "????????   "},
      {"a trailing dot is dropped", "FRED.", "FRED       "},
      {"what follows a star in its field is skipped", "A*B.TXT", "A???????TXT"},
      {"question marks stay", "??.DAT", "??      DAT"},
      {"upper-cased", "th*.d?t", "TH??????D?T"},
      {"long parts are cut", "ABCDEFGHIJ.TEXT", "ABCDEFGHTEX"},
      {"a star in the extension", "A.T*X", "A       T??"},
      {"legal punctuation", "%&()^!~$.#@", "%&()^!~$#@ "},
      {"a leading dot", ".DAT", nullptr},
      {"two dots", "A.B.C", nullptr},
      {"empty", "", nullptr},
      {"a refused character", "A+B.TXT", nullptr},
      {"a blank", "A B", nullptr},
      {"a control character", "A\x01", nullptr},
      {"a device name", "CON", nullptr},
      {"a device name with an extension", "lpt1.txt", nullptr},
      {"a device name with a wildcard is a pattern", "CON*", "CON?????   "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    auto got = fcb_template(c.pattern);
    if (!c.expected) {
      EXPECT_FALSE(got.has_value());
    } else {
      EXPECT_EQ(got.value_or("<none>"), c.expected);
    }
  }
}

// For A.? the ninth byte is a question mark and meets the blank of a name without extension, so A
// matches. In ABC*.DAT the third byte is a literal C, which the blank in AB.DAT does not equal.
TEST(FcbMatches, ComparesElevenBytesWithQuestionMarksMatchingPadding) {
  struct Case {
    const char* description;
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"star alone takes a name without extension", "*", "README", true},
      {"star alone refuses an extension", "*", "A.TXT", false},
      {"star dot star takes everything", "*.*", "A.TXT", true},
      {"star dot star takes no extension too", "*.*", "README", true},
      {"A*B.TXT is A*.TXT", "A*B.TXT", "AZZ.TXT", true},
      {"two question marks take one character", "??.DAT", "A.DAT", true},
      {"two question marks take two", "??.DAT", "AB.DAT", true},
      {"two question marks refuse three", "??.DAT", "ABC.DAT", false},
      {"FRED. takes FRED", "FRED.", "FRED", true},
      {"FRED. refuses FRED.X", "FRED.", "FRED.X", false},
      {"a question mark in the extension", "A.?", "A", true},
      {"a padding blank never matches a literal letter", "ABC*.DAT", "AB.DAT", false},
      {"a pattern's letters need the name's letters", "ABC*.DAT", "ABCD.DAT", true},
      {"an exact name", "THIS.DAT", "THIS.DAT", true},
      {"an exact name refuses another", "THIS.DAT", "THAT.DAT", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    auto fcb = fcb_template(c.pattern);
    // The next line dereferences the template, so a refused pattern must end the test here.
    ASSERT_TRUE(fcb.has_value());
    EXPECT_EQ(fcb_matches(*fcb, fcb_form(c.name)), c.matches);
  }
}

TEST(FcbForm, RoundTripsThroughNameOfForm) {
  for (const char* name : {"A", "A.B", "ABCDEFGH.XYZ", "README", "X.TX"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fcb_form(name).size(), 11u);
    // For X.TX seven blanks pad the base and one the extension, and all eight must vanish again on
    // the way back.
    EXPECT_EQ(name_of_form(fcb_form(name)), name);
  }
}

}  // namespace
}  // namespace platform
