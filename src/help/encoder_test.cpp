/*
 * Checks the encoder's stages against literal results: source to stored text, text to blob, blob
 * to array body. The exact blob bytes hold only for short texts that meet the tree in its starting
 * state. Longer texts go through encode_blob and back through the real expander, which fails as
 * soon as the two sides adjust their trees differently.
 */
#include "help/encoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/expander.h"
#include "platform/console/output.h"

namespace help {
namespace {

std::string expand(const std::vector<unsigned char>& blob) {
  platform::StringOutput out;
  expand_blob(blob.data(), blob.size(), out);
  return out.text();
}

// The expander drops CRs, so the expected text must lose them too before the two are compared.
std::string without_cr(std::string text) {
  std::erase(text, '\r');
  return text;
}

TEST(StoredText, HasDosLineEndsAndEndsWithCtrlZ) {
  struct Case {
    const char* description;
    std::string source;
    std::string stored;
  };
  const Case cases[] = {
      {"empty source is the Ctrl-Z alone", "", "\x1A"},
      {"LF becomes CR LF", "a\nb\n\n", "a\r\nb\r\n\r\n\x1A"},
      {"a DOS checkout gives the same text", "a\r\nb\r\n\r\n", "a\r\nb\r\n\r\n\x1A"},
      {"text after the last line end is kept", "a\nb", "a\r\nb\x1A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(stored_text_from_source(c.source), c.stored);
  }
}

TEST(EncodeBlob, PutsHeaderFirstAndTheFirstCodeInTheLowBitsOfByteFour) {
  // 'E' starts as leaf 325, path 01000110: packed lowest bit first that is 0x62.
  std::vector<unsigned char> blob = encode_blob("E");
  // 'E' fills byte four and the end symbol needs at least one more bit, hence six bytes or more.
  // The assert also keeps begin() + 5 in range.
  ASSERT_GT(blob.size(), 5u);
  EXPECT_EQ(std::vector<unsigned char>(blob.begin(), blob.begin() + 5),
            (std::vector<unsigned char>{0x55, 0xAA, 0x02, 0xFF, 0x62}));
}

TEST(EncodeBlob, EmptyTextIsTheEndSymbolAlone) {
  // The end symbol starts as leaf 512, path 000000001: one 1 bit at position 8.
  EXPECT_EQ(encode_blob(""), (std::vector<unsigned char>{0x55, 0xAA, 0x02, 0xFF, 0x00, 0x01}));
}

TEST(EncodeBlob, RoundTripsThroughTheExpander) {
  std::string everyByte;
  // The counter is an int because an 8-bit char could not reach 256 and end the loop.
  for (int c = 0; c < 256; ++c) everyByte.push_back(static_cast<char>(c));
  struct Case {
    const char* description;
    std::string text;
  };
  const Case cases[] = {
      {"one character", "A"},
      {"every byte value, NUL and Ctrl-Z included", everyByte + everyByte},
      {"a long run drives one leaf next to the root", std::string(5000, 'x') + "y"},
      {"DOS lines lose their CRs", "line one\r\nline two\r\n\r\n\x1A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(expand(encode_blob(c.text)), without_cr(c.text));
  }
}

TEST(FormatArrayBody, WritesTwelveHexBytesToALine) {
  // Thirteen bytes are one more than a line holds, and 0x05 shows that a small value keeps its
  // leading zero.
  std::vector<unsigned char> blob(13, 0xAB);
  blob[0] = 0x05;
  EXPECT_EQ(format_array_body(blob),
            "0x05, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB,\n"
            "0xAB,\n");
  EXPECT_EQ(format_array_body({}), "");
}

}  // namespace
}  // namespace help
