#pragma once

#include <cstdint>

// The adaptive splay-tree prefix code shared by the manual's encoder and its
// expander. Both sides start from the same tree and adjust it the same way
// after every symbol, so the code of a symbol depends on the text before it.
namespace help {

constexpr int internalNodeCount = 256;  // nodes 0..255, node 0 is the root
constexpr int leafBase = 256;           // leaf 256 + s stands for symbol s
constexpr int nodeCount = 513;          // 256 internal nodes and 257 leaves
constexpr int endSymbol = 256;          // the symbol that closes the stream
constexpr int rootNode = 0;

struct CodeTree {
  std::uint16_t left[internalNodeCount];   // child taken on a 0 bit
  std::uint16_t right[internalNodeCount];  // child taken on a 1 bit
  std::uint16_t up[nodeCount];             // parent; up[0] is unused
};

inline bool is_internal(int node) { return node < internalNodeCount; }

// The complete tree in heap order: every symbol starts with an 8- or 9-bit code.
inline void reset_tree(CodeTree& tree) {
  for (int i = 1; i < nodeCount; ++i) tree.up[i] = static_cast<std::uint16_t>((i - 1) / 2);
  for (int i = 0; i < internalNodeCount; ++i) {
    tree.left[i] = static_cast<std::uint16_t>(2 * i + 1);
    tree.right[i] = static_cast<std::uint16_t>(2 * i + 2);
  }
}

// Semi-splays the leaf of `symbol` towards the root: each step swaps the node's
// sibling subtree in place of its grandparent's other child, roughly halving
// the depth of frequently used symbols.
inline void semi_splay(CodeTree& tree, int symbol) {
  int a = symbol + leafBase;
  while (a != rootNode) {
    int c = tree.up[a];
    if (c == rootNode) return;
    int d = tree.up[c];
    int b = tree.left[d];
    if (c == b) {
      b = tree.right[d];
      tree.right[d] = static_cast<std::uint16_t>(a);
    } else {
      tree.left[d] = static_cast<std::uint16_t>(a);
    }
    if (a == tree.left[c]) {
      tree.left[c] = static_cast<std::uint16_t>(b);
    } else {
      tree.right[c] = static_cast<std::uint16_t>(b);
    }
    tree.up[a] = static_cast<std::uint16_t>(d);
    tree.up[b] = static_cast<std::uint16_t>(c);
    a = d;
  }
}

}  // namespace help
