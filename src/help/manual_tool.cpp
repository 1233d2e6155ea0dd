// Build-time tool: turns manual.txt into the stored blob (the body of a C
// array) or into the man page. Runs on the build host, before the library that
// holds the blob is compiled.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "help/encoder.h"
#include "help/man_page.h"

namespace {

constexpr std::string_view usage =
    "usage: help_manual_tool blob MANUAL OUTPUT\n"
    "       help_manual_tool man MANUAL HOST_SECTIONS VERSION OUTPUT\n";

bool read_file(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool write_file(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return !out.fail();
}

int fail(std::string_view what, const char* path) {
  std::fprintf(stderr, "help_manual_tool: cannot %.*s %s\n", static_cast<int>(what.size()),
               what.data(), path);
  return 1;
}

std::string blob_source(const std::string& manual) {
  std::string blob = "// Generated from manual.txt by help_manual_tool; do not edit.\n";
  return blob + help::format_array_body(help::encode_blob(help::stored_text_from_source(manual)));
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view mode = argc > 1 ? argv[1] : "";
  bool blobMode = mode == "blob" && argc == 4;
  bool manMode = mode == "man" && argc == 6;
  if (!blobMode && !manMode) {
    std::fputs(usage.data(), stderr);
    return 2;
  }
  std::string manual;
  if (!read_file(argv[2], manual)) return fail("read", argv[2]);
  std::string hostSections;
  if (manMode && !read_file(argv[3], hostSections)) return fail("read", argv[3]);
  const char* outputPath = argv[argc - 1];
  std::string output =
      blobMode ? blob_source(manual) : help::make_man_page(manual, hostSections, argv[4]);
  if (!write_file(outputPath, output)) return fail("write", outputPath);
  return 0;
}
