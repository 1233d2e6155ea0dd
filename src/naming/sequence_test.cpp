/*
 * Checks how the counter gets its start value and how numbers become digits or letters. The
 * functions are called directly on local state, without a DOS layer or any files. Tables cover
 * chosen edges, and one loop over the whole letter range shows that no two indexes share a name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "naming/naming.h"

namespace naming {
namespace {

TEST(SequenceStart, ReadsTheValueAsThreeCharacterDecimalField) {
  struct Case {
    const char* description;
    std::vector<const char*> values;  // one per -a, in order
    int expected;
  };
  // The expected values follow from the three-character field: "-999" is cut to "-99", while "
  // 999" keeps all its digits because blanks are skipped before the field is measured.
  const Case cases[] = {
      {"plain number", {"12"}, 12},
      {"a second colon reads nothing", {":5"}, 0},
      {"only three characters are read", {"1234"}, 123},
      {"a minus sign counts as one of the three", {"-5"}, -5},
      {"lowest value", {"-999"}, -99},
      {"a plus sign", {"+7"}, 7},
      {"leading blanks are skipped", {"  \t42"}, 42},
      {"what follows the digits is ignored", {"7x"}, 7},
      {"empty value", {""}, 0},
      {"no digit", {"x"}, 0},
      {"a sign alone", {"-"}, 0},
      {"a sign then no digit", {"+x1"}, 0},
      {"two signs read no digit", {"--5"}, 0},
      {"a blank after the sign ends the field", {"- 5"}, 0},
      {"blanks before a sign are skipped", {" -5"}, -5},
      {"the three characters are counted after the blanks", {"   999"}, 999},
      {"a plus sign leaves room for two digits", {"+123"}, 12},
      {"a leading zero counts among the three", {"0123"}, 12},
      {"the last value with digits wins", {"5", "9"}, 9},
      {"a value without digits keeps the earlier one", {"5", ""}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // Fresh for each case but shared by its values, so {"5", ""} shows that the second call keeps
    // the 5.
    SequenceState state;
    for (const char* value : c.values) take_sequence_start(value, state);
    EXPECT_EQ(state.sequenceCounter, c.expected);
  }
}

TEST(SequenceStart, GoesBackToZeroAtEachFileSpecUnlessAppending) {
  settings::RunOptions options;
  SequenceState state{41, true};
  reset_for_file_spec(options, state);
  EXPECT_EQ(state.sequenceCounter, 0);

  options.appendSequence = true;  // set by -a and by -h
  // Set again because the first reset cleared it; a 0 here could not show that the counter was
  // kept.
  state.sequenceCounter = 41;
  reset_for_file_spec(options, state);
  EXPECT_EQ(state.sequenceCounter, 41);
}

TEST(SequenceLetters, CountsAToZThenAAToZZ) {
  // The pairs straddle the carries: 25 to 26 adds a second letter, and 51 to 52 moves the first
  // from A to B.
  const std::pair<int, const char*> cases[] = {{0, "A"},   {25, "Z"},  {26, "AA"},  {27, "AB"},
                                               {51, "AZ"}, {52, "BA"}, {676, "ZA"}, {701, "ZZ"}};
  for (const auto& [n, letters] : cases) {
    SCOPED_TRACE(n);
    EXPECT_EQ(sequence_letters(n), letters);
  }
}

TEST(SequenceLetters, GivesNoCharactersOutsideTheLetterRange) {
  // The values -1 and 702 lie just outside the range; unchecked, 702 would give a high of 27, one
  // past Z.
  for (int n : {-1, -26, -27, -99, 702, 703, 1000}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(sequence_letters(n), "");
  }
}

TEST(SequenceLetters, EveryIndexHasItsOwnLettersFromAToZOnly) {
  std::vector<std::string> seen;
  for (int n = 0; n <= lastLetterIndex; ++n) {
    std::string letters = sequence_letters(n);
    ASSERT_FALSE(letters.empty()) << n;
    for (char c : letters) ASSERT_TRUE(c >= 'A' && c <= 'Z') << n;
    seen.push_back(letters);
  }
  // Sorting comes first because std::unique finds only neighbouring duplicates; it returns end()
  // when there were none.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

TEST(SequenceNumber, PadsToThreeCharactersWithTheSignAmongThem) {
  // The width is a minimum: -5 gets one zero after its sign, while 1000 and -100 stay whole at
  // four characters.
  const std::pair<int, const char*> cases[] = {{0, "000"},   {3, "003"},     {42, "042"},
                                               {999, "999"}, {1000, "1000"}, {-5, "-05"},
                                               {-99, "-99"}, {-100, "-100"}, {123456, "123456"}};
  for (const auto& [n, text] : cases) {
    SCOPED_TRACE(n);
    EXPECT_EQ(sequence_number(n), text);
  }
}

}  // namespace
}  // namespace naming
