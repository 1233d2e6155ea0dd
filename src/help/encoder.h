#pragma once

#include <string>
#include <string_view>
#include <vector>

// The build-time side of the stored manual: the inverse of the expander.
namespace help {

// The four bytes in front of every stored blob; the expander skips them.
inline constexpr unsigned char blobHeader[] = {0x55, 0xAA, 0x02, 0xFF};

// The text as stored from the readable source: each LF becomes CR LF and one
// Ctrl-Z follows the last line. CRs already in the source are dropped first,
// so a checkout with DOS line ends gives the same text.
std::string stored_text_from_source(std::string_view source);

// Codes every byte of `storedText`, then the end symbol, with the splay-tree
// code; packs the bits lowest bit first, zero-pads the last byte and puts the
// header in front.
std::vector<unsigned char> encode_blob(std::string_view storedText);

// The blob as the body of a C array initialiser: hex bytes, 12 to a line.
std::string format_array_body(const std::vector<unsigned char>& blob);

}  // namespace help
