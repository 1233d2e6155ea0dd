#include <gtest/gtest.h>

#include "help/man_page.h"

namespace help {
namespace {

TEST(MakeManPage, DocumentsEachLongOption) {
  std::string page = make_man_page("Extended help information:\n\nBody.\n", "9.9");
  for (const char* option : {"\\-\\-help", "\\-\\-version", "\\-\\-preview",
                             "\\-\\-journal= file", "\\-\\-undo= file"}) {
    EXPECT_NE(page.find(option), std::string::npos) << option;
  }
  EXPECT_LT(page.find(".fi\n"), page.find(".SH LONG OPTIONS\n"));
}

}  // namespace
}  // namespace help
