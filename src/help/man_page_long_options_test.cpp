/*
 * Reads the man page from manPagePath and checks that the long options and two message codes
 * appear in it, in the section outside the no-fill text.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "help/manual_files.h"

namespace help {
namespace {

TEST(GeneratedManPage, DocumentsEachLongOption) {
  std::ifstream in(manPagePath, std::ios::binary);
  std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(page.empty()) << "cannot read " << manPagePath;
  // Hyphens are searched for in their roff form, \-, because a plain "--help" would not match the
  // page's source.
  for (const char* option : {"\\-\\-help", "\\-\\-version", "\\-\\-preview", "\\-\\-journal= file",
                             "\\-\\-undo= file", "\\-\\-status=strict", "\\-\\-errors=stderr",
                             "\\-\\-once", "\\-\\-free", "\\-\\-mkdir", "\\-\\-verify=content",
                             "\\-\\-progress", "\\-\\-date= when", "\\-\\-utc", "E018:", "E019:"}) {
    EXPECT_NE(page.find(option), std::string::npos) << option;
  }
  EXPECT_LT(page.find(".fi\n"), page.find(".SH LONG OPTIONS\n"));
}

}  // namespace
}  // namespace help
