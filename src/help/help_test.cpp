/*
 * Checks the manual built into the program against the manual source on disk and against a fresh
 * encoding of its own text. The printing tests expand it into a string and compare that. Tests
 * that change bytes work on a copy of the blob, since the stored one is constant, and show where
 * the code bits start and that the header has no effect.
 */
#include "help/help.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "help/encoder.h"
#include "help/expander.h"
#include "help/manual_files.h"

namespace help {
namespace {

constexpr char ctrlZ = 26;

std::string printed_manual() {
  platform::StringOutput out;
  print_extended_help(out);
  return out.text();
}

std::string read_manual_source() {
  // Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
  // string, so the caller has to check for that.
  std::ifstream in(manualSourcePath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string expand(const std::vector<unsigned char>& blob) {
  platform::StringOutput out;
  expand_blob(blob.data(), blob.size(), out);
  return out.text();
}

// Puts back the CRs that the expander dropped: "a\nb" becomes "a\r\nb". The text must not hold CR
// LF already, or its lines would end in CR CR LF.
std::string with_dos_line_ends(const std::string& text) {
  std::string dos;
  for (char c : text) {
    if (c == '\n') dos.push_back('\r');
    dos.push_back(c);
  }
  return dos;
}

TEST(PrintExtendedHelp, OpensWithTheHeadingLine) {
  std::string text = printed_manual();
  EXPECT_EQ(text.substr(0, text.find('\n')), "Extended help information:");
}

TEST(PrintExtendedHelp, EndsLinesWithLfAloneAndTheTextWithCtrlZ) {
  std::string text = printed_manual();
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // With fewer than three characters, size() - 3 would wrap around and substr would throw.
  ASSERT_GE(text.size(), 3u);
  EXPECT_EQ(text.substr(text.size() - 3), std::string("\n\n") + ctrlZ)
      << "an empty last line, then the Ctrl-Z; the end symbol is not written";
}

TEST(PrintExtendedHelp, PrintsTheManualSourceExactly) {
  std::string source = read_manual_source();
  ASSERT_FALSE(source.empty()) << "cannot read " << manualSourcePath;
  // This needs a source with LF line ends, because a CR in it could never appear in the printed
  // text.
  EXPECT_EQ(printed_manual(), source + ctrlZ);
}

TEST(PrintExtendedHelp, NamesTheProgramVersion) {
  EXPECT_NE(printed_manual().find("VORNIKAT version " VORNIKAT_VERSION "."), std::string::npos);
}

TEST(PrintExtendedHelp, AppendsToWhatTheStreamAlreadyHolds) {
  platform::StringOutput out;
  out.write("banner\n");
  print_extended_help(out);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(out.text().rfind("banner\nExtended help information:\n", 0), 0u);
}

TEST(ManualBlob, ReencodingTheExpandedTextGivesTheSameBlob) {
  std::span<const unsigned char> stored = manual_blob();
  // The printed text still ends with its Ctrl-Z, so it goes straight to encode_blob;
  // stored_text_from_source would add a second one.
  std::vector<unsigned char> reencoded = encode_blob(with_dos_line_ends(printed_manual()));
  EXPECT_EQ(reencoded, std::vector<unsigned char>(stored.begin(), stored.end()));
}

TEST(ManualBlob, FirstCodeBitIsTheLowestBitOfTheFifthByte) {
  std::span<const unsigned char> stored = manual_blob();
  std::vector<unsigned char> blob(stored.begin(), stored.end());
  ASSERT_GT(blob.size(), 4u);
  // In the starting tree the first step of an 8-bit path chooses between symbols 128 apart, so
  // 'E', 69, becomes 197.
  blob[4] ^= 0x01;
  // The first bit now goes right: path 11000110 instead of 01000110 for 'E',
  // which in the initial tree is the leaf of symbol 197.
  EXPECT_EQ(static_cast<unsigned char>(expand(blob).at(0)), 197);
}

TEST(ManualBlob, HeaderIsNeverRead) {
  std::span<const unsigned char> stored = manual_blob();
  std::vector<unsigned char> blob(stored.begin(), stored.end());
  ASSERT_EQ(std::vector<unsigned char>(blob.begin(), blob.begin() + 4),
            (std::vector<unsigned char>{0x55, 0xAA, 0x02, 0xFF}));
  for (int i = 0; i < 4; ++i) blob[i] = static_cast<unsigned char>(~blob[i]);
  EXPECT_EQ(expand(blob), printed_manual());
}

}  // namespace
}  // namespace help
