#include "help/help.h"

#include "help/expander.h"

namespace help {

namespace {

// Produced at build time from manual.txt, so the text and the blob always agree.
constexpr unsigned char manualBlob[] = {
#include "help/manual_blob.inc"
};

}  // namespace

void print_extended_help(platform::Output& out) { expand_blob(manualBlob, sizeof manualBlob, out); }

std::span<const unsigned char> manual_blob() { return manualBlob; }

}  // namespace help
