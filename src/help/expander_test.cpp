#include "help/expander.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "help/help.h"

namespace help {
namespace {

// Expands from a heap block of exactly `size` bytes, so that a sanitizer build
// reports any read past the end of the blob.
std::string expand_exact(const unsigned char* bytes, std::size_t size) {
  std::unique_ptr<unsigned char[]> block(new unsigned char[size]);
  if (size > 0) std::memcpy(block.get(), bytes, size);
  platform::StringOutput out;
  expand_blob(block.get(), size, out);
  return out.text();
}

std::string full_manual() {
  std::span<const unsigned char> blob = manual_blob();
  return expand_exact(blob.data(), blob.size());
}

// Every symbol costs at least one bit, and the header carries none.
std::size_t most_symbols_in(std::size_t size) { return size > 4 ? 8 * (size - 4) : 0; }

TEST(ExpandBlob, TruncatedBlobGivesAPrefixOfTheText) {
  std::span<const unsigned char> blob = manual_blob();
  std::string full = full_manual();
  std::vector<std::size_t> sizes = {
      0, 1, 3, 4, 5, 6, blob.size() / 2, blob.size() - 3, blob.size() - 1};
  for (std::size_t size = 7; size < blob.size(); size += 331) sizes.push_back(size);
  for (std::size_t size : sizes) {
    SCOPED_TRACE("blob cut to " + std::to_string(size) + " bytes");
    std::string text = expand_exact(blob.data(), size);
    EXPECT_EQ(full.compare(0, text.size(), text), 0);
    // The last two codes (Ctrl-Z, then the end symbol) are long: they have
    // never been used, so their leaves are deep. Any cut before them shows.
    if (size + 2 < blob.size()) {
      EXPECT_LT(text.size(), full.size());
    }
  }
}

TEST(ExpandBlob, CorruptedBlobStopsAtItsEnd) {
  std::span<const unsigned char> stored = manual_blob();
  struct Case {
    const char* description;
    std::vector<unsigned char> blob;
  };
  std::vector<Case> cases = {
      {"header only", {0x55, 0xAA, 0x02, 0xFF}},
      {"all zero bits", std::vector<unsigned char>(600, 0x00)},
      {"all one bits", std::vector<unsigned char>(600, 0xFF)},
  };
  std::vector<unsigned char> flipped(stored.begin(), stored.end());
  for (std::size_t i = 4; i < flipped.size(); i += 7) flipped[i] ^= 0x5A;
  cases.push_back({"the real blob with every seventh byte changed", flipped});
  std::vector<unsigned char> noise(stored.size());
  unsigned state = 2024;
  for (unsigned char& byte : noise)
    byte = static_cast<unsigned char>((state = state * 69069u + 1u) >> 24);
  cases.push_back({"pseudo-random bytes", noise});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    std::string text = expand_exact(c.blob.data(), c.blob.size());
    EXPECT_LE(text.size(), most_symbols_in(c.blob.size()));
    EXPECT_EQ(text.find('\r'), std::string::npos);
  }
}

TEST(ExpandBlob, StopsAtTheEndSymbolEvenWithBytesAfterIt) {
  std::span<const unsigned char> stored = manual_blob();
  std::vector<unsigned char> blob(stored.begin(), stored.end());
  blob.insert(blob.end(), 64, 0xA5);
  EXPECT_EQ(expand_exact(blob.data(), blob.size()), full_manual());
}

}  // namespace
}  // namespace help
