#include "help/splay_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace help {
namespace {

// The code of a symbol as the text of its path, root first: '0' left, '1' right.
std::string code_of(const CodeTree& tree, int symbol) {
  std::string path;
  for (int node = symbol + leafBase; node != rootNode; node = tree.up[node]) {
    path.insert(path.begin(), tree.right[tree.up[node]] == node ? '1' : '0');
  }
  return path;
}

// Every node below the root is the child of its parent, and a walk from the
// root meets each of the 513 nodes exactly once.
void expect_consistent(const CodeTree& tree) {
  std::vector<int> seen(nodeCount, 0);
  std::vector<int> pending = {rootNode};
  while (!pending.empty()) {
    int node = pending.back();
    pending.pop_back();
    ASSERT_LT(node, nodeCount);
    ASSERT_EQ(seen[node]++, 0) << "node " << node << " reached twice";
    if (!is_internal(node)) continue;
    for (int child : {tree.left[node], tree.right[node]}) {
      ASSERT_EQ(tree.up[child], node) << "child " << child;
      pending.push_back(child);
    }
  }
  for (int node = 0; node < nodeCount; ++node) EXPECT_EQ(seen[node], 1) << "node " << node;
}

TEST(SplayTree, StartsWithEightAndNineBitHeapOrderCodes) {
  CodeTree tree;
  reset_tree(tree);
  expect_consistent(tree);
  struct Case {
    const char* description;
    int symbol;
    std::string code;
  };
  const Case cases[] = {
      {"symbol 0 is the right child of node 127", 0, "00000001"},
      {"'E' is leaf 325", 'E', "01000110"},
      {"symbol 254 is the last 8-bit code", 254, "11111111"},
      {"symbol 255 is the first 9-bit code", 255, "000000000"},
      {"the end symbol is leaf 512", endSymbol, "000000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(code_of(tree, c.symbol), c.code);
  }
}

TEST(SplayTree, SemiSplayHalvesTheDepthOfTheUsedSymbol) {
  CodeTree tree;
  reset_tree(tree);
  semi_splay(tree, 0);
  // Worked by hand: each step makes the grandparent's right child the leaf's
  // ancestor, so the path 00000001 becomes 1111.
  EXPECT_EQ(code_of(tree, 0), "1111");
  EXPECT_EQ(tree.right[rootNode], 3);
  EXPECT_EQ(tree.left[1], 2);
  EXPECT_EQ(code_of(tree, 'E'), "01000110") << "a subtree off the path keeps its codes";
  expect_consistent(tree);
}

TEST(SplayTree, StaysAWellFormedTreeUnderLongUse) {
  CodeTree tree;
  reset_tree(tree);
  unsigned state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1103515245u + 12345u;
    // Skewed towards a few symbols, as text is, so that some leaves climb high.
    int symbol = (state >> 16) % 8 == 0 ? static_cast<int>((state >> 8) % 257) : 'e';
    semi_splay(tree, symbol);
  }
  expect_consistent(tree);
  EXPECT_LE(code_of(tree, 'e').size(), 2u) << "the most used symbol sits near the root";
}

}  // namespace
}  // namespace help
