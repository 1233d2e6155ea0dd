#include "help/expander.h"

#include "help/splay_tree.h"

namespace help {

namespace {

constexpr char carriageReturn = '\r';
constexpr int endOfBlob = -1;

// Static storage: the expander allocates nothing. Set up anew on every call.
CodeTree tree;

// Starts just before byte 4, so that the first bit read loads byte 4 and
// takes its lowest bit; the header bytes are never read.
class BitReader {
 public:
  BitReader(const unsigned char* blob, std::size_t size) : blob_(blob), size_(size) {}

  // 0 or 1, or endOfBlob once every byte has been used.
  int next_bit() {
    if (bitPosition_ == 7) {
      if (byteIndex_ + 1 >= size_) return endOfBlob;
      current_ = blob_[++byteIndex_];
      bitPosition_ = 0;
    } else {
      ++bitPosition_;
    }
    return (current_ >> bitPosition_) & 1;
  }

 private:
  const unsigned char* blob_;
  std::size_t size_;
  std::size_t byteIndex_ = 3;
  unsigned current_ = 0;
  int bitPosition_ = 7;
};

// Walks from the root to a leaf, then adjusts the tree for that symbol.
int expand_symbol(BitReader& reader) {
  int node = rootNode;
  while (is_internal(node)) {
    int bit = reader.next_bit();
    if (bit == endOfBlob) return endOfBlob;
    node = bit ? tree.right[node] : tree.left[node];
  }
  int symbol = node - leafBase;
  semi_splay(tree, symbol);
  return symbol;
}

}  // namespace

void expand_blob(const unsigned char* blob, std::size_t size, platform::Output& out) {
  reset_tree(tree);
  BitReader reader(blob, size);
  for (;;) {
    int symbol = expand_symbol(reader);
    if (symbol == endOfBlob || symbol == endSymbol) return;
    // The stored text has DOS line ends; the host's line end is LF alone.
    if (symbol != carriageReturn) out.write_char(static_cast<char>(symbol));
  }
}

}  // namespace help
