/*
 * Codes text into a splay-coded blob and prints a blob as C array text. For each symbol
 * encode_blob first sends the leaf's path in the current tree and then splays that leaf. The
 * expander also splays after it has a symbol, so swapping the two steps would put the trees out of
 * step.
 */
#include "help/encoder.h"

#include <algorithm>
#include <cstdio>

#include "help/splay_tree.h"

namespace help {

namespace {

constexpr char ctrlZ = 26;

class BitWriter {
 public:
  explicit BitWriter(std::vector<unsigned char>& bytes) : bytes_(bytes) {}

  void put(bool bit) {
    // A byte is added only when a bit needs it, so 16 bits make exactly two bytes and unused high
    // bits stay 0.
    if (bitPosition_ == 0) bytes_.push_back(0);
    if (bit) bytes_.back() = static_cast<unsigned char>(bytes_.back() | (1u << bitPosition_));
    bitPosition_ = (bitPosition_ + 1) % 8;
  }

 private:
  std::vector<unsigned char>& bytes_;
  int bitPosition_ = 0;
};

// The path is found leaf to root, so it is collected and sent root first.
void put_code(const CodeTree& tree, int symbol, BitWriter& writer) {
  std::vector<bool> path;
  for (int node = symbol + leafBase; node != rootNode; node = tree.up[node]) {
    path.push_back(tree.right[tree.up[node]] == node);
  }
  std::for_each(path.rbegin(), path.rend(), [&](bool bit) { writer.put(bit); });
}

}  // namespace

std::string stored_text_from_source(std::string_view source) {
  std::string stored;
  for (char c : source) {
    if (c == '\r') continue;
    if (c == '\n') stored.push_back('\r');
    stored.push_back(c);
  }
  stored.push_back(ctrlZ);
  return stored;
}

std::vector<unsigned char> encode_blob(std::string_view storedText) {
  std::vector<unsigned char> blob(std::begin(blobHeader), std::end(blobHeader));
  BitWriter writer(blob);
  CodeTree tree;
  reset_tree(tree);
  auto code = [&](int symbol) {
    put_code(tree, symbol, writer);
    semi_splay(tree, symbol);
  };
  // Where char is signed, byte 0xFF without the cast would be symbol -1, which is node 255, an
  // internal node.
  for (char c : storedText) code(static_cast<unsigned char>(c));
  code(endSymbol);
  return blob;
}

std::string format_array_body(const std::vector<unsigned char>& blob) {
  std::string body;
  char hex[8];
  for (std::size_t i = 0; i < blob.size(); ++i) {
    std::snprintf(hex, sizeof hex, "0x%02X,", blob[i]);
    body += hex;
    body += (i % 12 == 11 || i + 1 == blob.size()) ? '\n' : ' ';
  }
  return body;
}

}  // namespace help
