#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The journal: a text file of one record a line, each line a JSON object
// (JSON Lines). Its first line is the header. Names are stored exactly: a
// string holds every byte of a name; bytes that are no part of valid UTF-8
// are written as the escapes \udc80 to \udcff (the lone low surrogate
// U+DC00 plus the byte), which no valid UTF-8 text can hold, so every name
// reads back byte for byte.
namespace journal {

enum class RecordKind {
  Begin,      // a transfer about to start
  Copied,     // a move's copy made and checked, before its source goes
  End,        // that transfer after its last check
  UndoBegin,  // the reversal of an End record about to start
  UndoEnd,    // that reversal after its last check
  Folder,     // a folder the run made, once it is there (`to`, `dosTo`, device, identity)
};

// How a transfer or a reversal ended.
enum class Outcome {
  Done,        // every step and check passed
  NotMade,     // nothing new is there
  SourceKept,  // a move whose copy is there and whose source stayed
  Failed,      // a reversal that did not complete
};

// Every record names its run (an id no other run shares) and its place in
// that run: the Begin and End of one transfer, and the UndoBegin and UndoEnd
// of one reversal, share a sequence number. Runs appending to one journal at
// once interleave their records; the pairs are found by run and number.
struct Record {
  RecordKind kind = RecordKind::Begin;
  std::string run;
  std::uint64_t sequence = 0;
  std::string method;  // "rename", "copy" or "move"
  Outcome outcome = Outcome::Done;
  std::string from;  // host paths
  std::string to;
  std::string dosFrom;  // the DOS paths, as the run named them (Begin only)
  std::string dosTo;
  // The file at `to` after a transfer (End, when a file was made), the copy
  // a move made (Copied), or the source a transfer starts from (Begin, when
  // `factsKnown`).
  bool factsKnown = false;
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::uint64_t device = 0;
  std::uint64_t identity = 0;
  // The transfer a reversal takes back (UndoBegin and UndoEnd): its run and number.
  std::string undoesRun;
  std::uint64_t undoes = 0;
  bool contentVerified = false;  // End: the copy was compared byte for byte
};

// The journal's first line, with its line end.
std::string header_line();
bool is_header(std::string_view line);

// One line with its line end.
std::string encode(const Record& record);
// A line without its line end; nothing when it is no record of a journal.
std::optional<Record> decode(std::string_view line);

// A JSON string literal, quotes included, holding exactly these bytes.
std::string json_string(std::string_view bytes);

}  // namespace journal
