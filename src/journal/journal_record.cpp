/*
 * Turns records into single lines of JSON and back. Encoding lists the fields of the record's kind
 * in a fixed order and joins them; decoding parses the line into a map of raw values, looks up the
 * kind, then picks and checks the fields it needs. A line that fails at either stage gives no
 * record, never a half-filled one. On reading, order does not matter and unknown keys are passed
 * over, but a repeated key refuses the line. A kind's fields are laid down twice, in encode and in
 * read_fields, and the two must agree.
 */
#include "journal/journal_record.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

namespace journal {

namespace {

constexpr std::string_view headerText = R"({"journal":"vornikat","version":1})";
constexpr char hexDigits[] = "0123456789abcdef";
// Added to a byte from 0x80 to 0xff: 0xe9 becomes 0xdce9. Lower bytes never get here, since
// utf8_length accepts them as ASCII.
constexpr unsigned escapedByteBase = 0xdc00;

// The length of the valid UTF-8 sequence at the start of text, or 0.
std::size_t utf8_length(std::string_view text) {
  // text must not be empty: the lead byte is read before any length check.
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned lead = byte(0);
  // Leads 0x80 to 0xc1 and 0xf5 upwards give 0: they are continuation bytes, overlong two-byte
  // forms or past the last code point.
  std::size_t length = lead < 0x80                    ? 1
                       : lead >= 0xc2 && lead <= 0xdf ? 2
                       : lead >= 0xe0 && lead <= 0xef ? 3
                       : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                      : 0;
  if (length == 0 || text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((byte(i) & 0xc0) != 0x80) return 0;
  // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
  if (lead == 0xe0 && byte(1) < 0xa0) return 0;
  // ed a0 to ed bf would begin U+D800 to U+DFFF, and f4 90 would already be U+110000.
  if (lead == 0xed && byte(1) >= 0xa0) return 0;
  if (lead == 0xf0 && byte(1) < 0x90) return 0;
  if (lead == 0xf4 && byte(1) >= 0x90) return 0;
  return length;
}

void append_unicode_escape(std::string& out, unsigned code) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += hexDigits[(code >> shift) & 0xf];
}

// Callers keep surrogates out, as this would encode them like other code points. U+1F600 takes the
// last branch and gives f0 9f 98 80.
void append_utf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xc0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xe0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  }
}

struct Value {
  // Kept so that "1" in quotes is not taken for the number 1. Digits stay text until the target
  // type is known, as one field may be negative and others need the full unsigned range.
  bool isNumber = false;
  std::string text;  // the string's bytes, or the number's digits
};
using Fields = std::map<std::string, Value>;

// A flat JSON object of strings and unsigned or negative whole numbers, read
// strictly: anything else makes the line no record.
class FlatObjectReader {
 public:
  // Keeps a view, so the line must outlive the reader; the fields it returns own their bytes.
  explicit FlatObjectReader(std::string_view text) : text_(text) {}

  std::optional<Fields> read() {
    Fields fields;
    if (!take('{')) return std::nullopt;
    if (take('}')) return finish(fields);
    do {
      auto key = string_value();
      if (!key || !take(':')) return std::nullopt;
      // Whatever is no string goes to number_value, which refuses true, null and nested values.
      // peek has also skipped the blanks that number_value itself would stumble over.
      bool isNumber = peek() != '"';
      auto value = isNumber ? number_value() : string_value();
      if (!value || !fields.emplace(std::move(*key), Value{isNumber, std::move(*value)}).second)
        return std::nullopt;
    } while (take(','));
    if (!take('}')) return std::nullopt;
    return finish(fields);
  }

 private:
  std::optional<Fields> finish(Fields& fields) {
    skip_blanks();
    // Anything but blanks after the closing brace is refused, and that includes a line end:
    // callers must cut it off first.
    if (pos_ != text_.size()) return std::nullopt;
    return std::move(fields);
  }
  void skip_blanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  char peek() {
    skip_blanks();
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  bool take(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  std::optional<unsigned> hex4() {
    if (text_.size() - pos_ < 4) return std::nullopt;
    unsigned code = 0;
    for (int i = 0; i < 4; ++i) {
      char c = text_[pos_++];
      unsigned digit = c >= '0' && c <= '9'   ? unsigned(c - '0')
                       : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                       : c >= 'A' && c <= 'F' ? unsigned(c - 'A' + 10)
                                              : 16;
      if (digit == 16) return std::nullopt;
      code = code * 16 + digit;
    }
    return code;
  }
  bool unicode_escape(std::string& out);
  std::optional<std::string> string_value();
  std::optional<std::string> number_value() {
    std::size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    std::size_t digits = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    // The largest unsigned 64-bit value, 18446744073709551615, has 20 digits. A 20-digit number
    // above it passes here and is refused by FieldReader::whole. The sign is not counted.
    if (pos_ == digits || pos_ - digits > 20) return std::nullopt;
    return std::string(text_.substr(start, pos_ - start));
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

bool FlatObjectReader::unicode_escape(std::string& out) {
  auto code = hex4();
  if (!code) return false;
  // This must come before the lone-surrogate test below, which would refuse these codes: 0xdce9
  // gives back the byte 0xe9.
  if (*code >= escapedByteBase + 0x80 && *code <= escapedByteBase + 0xff) {
    out += static_cast<char>(*code - escapedByteBase);  // a byte that is no UTF-8
    return true;
  }
  if (*code >= 0xd800 && *code <= 0xdbff) {
    if (text_.substr(pos_, 2) != "\\u") return false;
    pos_ += 2;
    auto low = hex4();
    if (!low || *low < 0xdc00 || *low > 0xdfff) return false;
    append_utf8(out, 0x10000 + ((*code - 0xd800) << 10) + (*low - 0xdc00));
    return true;
  }
  if (*code >= 0xdc00 && *code <= 0xdfff) return false;
  append_utf8(out, *code);
  return true;
}

std::optional<std::string> FlatObjectReader::string_value() {
  if (!take('"')) return std::nullopt;
  std::string out;
  while (pos_ < text_.size()) {
    char c = text_[pos_++];
    if (c == '"') return out;
    if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (pos_ >= text_.size()) return std::nullopt;
    char e = text_[pos_++];
    static constexpr std::string_view plain = "\"\\/", named = "bfnrt", meant = "\b\f\n\r\t";
    if (plain.find(e) != std::string_view::npos) {
      out += e;
    } else if (named.find(e) != std::string_view::npos) {
      out += meant[named.find(e)];
    } else if (e != 'u' || !unicode_escape(out)) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

struct Field {
  std::string_view key;
  std::string value;  // the JSON text of the value
};

std::string number(std::uint64_t value) { return std::to_string(value); }

std::string object(const std::vector<Field>& fields) {
  std::string line = "{";
  for (const Field& field : fields) {
    if (line.size() > 1) line += ',';
    line += json_string(field.key);
    line += ':';
    line += field.value;
  }
  return line + "}\n";
}

// These names are the stored format: changing one makes existing lines unreadable. A kind without
// a row would be written as an empty name, which decode refuses.
constexpr std::pair<RecordKind, std::string_view> kindNames[] = {
    {RecordKind::Begin, "begin"},      {RecordKind::Copied, "copied"},
    {RecordKind::End, "end"},          {RecordKind::UndoBegin, "undo-begin"},
    {RecordKind::UndoEnd, "undo-end"}, {RecordKind::Folder, "folder"},
};
constexpr std::pair<Outcome, std::string_view> outcomeNames[] = {
    {Outcome::Done, "done"},
    {Outcome::NotMade, "not-made"},
    {Outcome::SourceKept, "source-kept"},
    {Outcome::Failed, "failed"},
};

template <typename T, std::size_t N>
std::string_view name_of(const std::pair<T, std::string_view> (&names)[N], T value) {
  for (const auto& [item, name] : names)
    if (item == value) return name;
  return {};
}

template <typename T, std::size_t N>
std::optional<T> value_of(const std::pair<T, std::string_view> (&names)[N], std::string_view text) {
  for (const auto& [item, name] : names)
    if (name == text) return item;
  return std::nullopt;
}

bool is_method(std::string_view text) {
  return text == "rename" || text == "copy" || text == "move";
}

// Reads the fields one record kind has; false when one is missing or wrong.
class FieldReader {
 public:
  explicit FieldReader(const Fields& fields) : fields_(fields) {}
  bool text(const char* key, std::string& out) {
    auto it = fields_.find(key);
    if (it == fields_.end() || it->second.isNumber) return false;
    out = it->second.text;
    return true;
  }
  template <typename Number>
  bool whole(const char* key, Number& out) {
    auto it = fields_.find(key);
    if (it == fields_.end() || !it->second.isNumber) return false;
    const char* digits = it->second.text.c_str();
    char* end = nullptr;
    // strtoll and strtoull report overflow through errno and never clear it, so an older error
    // would refuse a good number.
    errno = 0;
    if constexpr (std::is_signed_v<Number>) {
      out = static_cast<Number>(std::strtoll(digits, &end, 10));
    } else {
      // strtoull would accept the sign and turn -1 into 18446744073709551615.
      if (*digits == '-') return false;
      out = static_cast<Number>(std::strtoull(digits, &end, 10));
    }
    return errno == 0 && *end == '\0';
  }

 private:
  const Fields& fields_;
};

bool read_transfer(FieldReader& in, Record& r) {
  return in.text("method", r.method) && is_method(r.method) && in.text("from", r.from) &&
         in.text("to", r.to);
}

bool read_facts(FieldReader& in, Record& r) {
  // Stops at the first fact that is missing or wrong, so a false result can leave some facts
  // filled in; factsKnown tells.
  r.factsKnown = in.whole("size", r.size) && in.whole("modified", r.modified) &&
                 in.whole("device", r.device) && in.whole("identity", r.identity);
  return r.factsKnown;
}

bool read_end(FieldReader& in, Record& r) {
  std::string outcome;
  if (!in.text("outcome", outcome) || !read_transfer(in, r)) return false;
  auto o = value_of(outcomeNames, outcome);
  // Failed belongs to reversals alone. NotMade needs no facts, as encode writes none for it.
  if (!o || *o == Outcome::Failed) return false;
  r.outcome = *o;
  return r.outcome == Outcome::NotMade || read_facts(in, r);
}

bool read_fields(FieldReader& in, Record& r) {
  // r.kind must be set before the call, as it decides which fields are required.
  if (!in.text("run", r.run) || r.run.empty() || !in.whole("sequence", r.sequence)) return false;
  bool undoing = r.kind == RecordKind::UndoBegin || r.kind == RecordKind::UndoEnd;
  if (undoing && (!in.text("undoes_run", r.undoesRun) || !in.whole("undoes", r.undoes)))
    return false;
  std::string outcome;
  switch (r.kind) {
    case RecordKind::Begin:
      // The source's facts are there when the run could read them (and
      // from builds that wrote them).
      if (!read_transfer(in, r) || !in.text("dos_from", r.dosFrom) || !in.text("dos_to", r.dosTo))
        return false;
      // The result is not needed: missing facts leave factsKnown false and the record still
      // counts.
      read_facts(in, r);
      return true;
    case RecordKind::Copied:
      return read_transfer(in, r) && read_facts(in, r);
    case RecordKind::End:
      // Optional: a missing field or another text leaves contentVerified false and refuses
      // nothing.
      if (std::string verified; in.text("verified", verified))
        r.contentVerified = verified == "content";
      return read_end(in, r);
    case RecordKind::UndoBegin:
      return read_transfer(in, r);
    case RecordKind::Folder:
      return in.text("to", r.to) && in.text("dos_to", r.dosTo) && in.whole("device", r.device) &&
             in.whole("identity", r.identity);
    case RecordKind::UndoEnd:
      if (!in.text("outcome", outcome)) return false;
      // Outcome::Done is already the default. Another word also sets Failed, but decode then drops
      // the record.
      if (outcome == "done") return true;
      r.outcome = Outcome::Failed;
      return outcome == "failed";
  }
  return false;
}

}  // namespace

std::string json_string(std::string_view bytes) {
  std::string out = "\"";
  while (!bytes.empty()) {
    auto byte = static_cast<unsigned char>(bytes.front());
    std::size_t length = utf8_length(bytes);
    if (length == 0) {
      append_unicode_escape(out, escapedByteBase + byte);
      length = 1;
    } else if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte < 0x20 || byte == 0x7f) {
      append_unicode_escape(out, byte);
    } else {
      out.append(bytes.substr(0, length));
    }
    bytes.remove_prefix(length);
  }
  return out + "\"";
}

std::string header_line() { return std::string(headerText) + "\n"; }

// Parses the line rather than comparing it, so blanks, key order and extra keys do not matter.
bool is_header(std::string_view line) {
  auto fields = FlatObjectReader(line).read();
  if (!fields) return false;
  auto journal = fields->find("journal");
  auto version = fields->find("version");
  return journal != fields->end() && !journal->second.isNumber &&
         journal->second.text == "vornikat" && version != fields->end() &&
         version->second.isNumber && version->second.text == "1";
}

std::string encode(const Record& r) {
  std::string kind = json_string(name_of(kindNames, r.kind));
  std::string method = json_string(r.method);
  std::string outcome = json_string(name_of(outcomeNames, r.outcome));
  std::vector<Field> fields = {
      {"record", kind}, {"run", json_string(r.run)}, {"sequence", number(r.sequence)}};
  if (r.kind == RecordKind::UndoBegin || r.kind == RecordKind::UndoEnd) {
    fields.push_back({"undoes_run", json_string(r.undoesRun)});
    fields.push_back({"undoes", number(r.undoes)});
  }
  if (r.kind == RecordKind::End || r.kind == RecordKind::UndoEnd)
    fields.push_back({"outcome", outcome});
  // The end of a reversal carries no paths; they stand in its UndoBegin with the same run and
  // sequence.
  if (r.kind == RecordKind::UndoEnd) return object(fields);
  if (r.kind == RecordKind::Folder) {
    fields.push_back({"to", json_string(r.to)});
    fields.push_back({"dos_to", json_string(r.dosTo)});
    fields.push_back({"device", number(r.device)});
    fields.push_back({"identity", number(r.identity)});
    return object(fields);
  }
  fields.push_back({"method", method});
  fields.push_back({"from", json_string(r.from)});
  fields.push_back({"to", json_string(r.to)});
  if (r.kind == RecordKind::Begin) {
    fields.push_back({"dos_from", json_string(r.dosFrom)});
    fields.push_back({"dos_to", json_string(r.dosTo)});
  }
  // End goes by its outcome and ignores factsKnown, so its caller must have filled the facts;
  // Begin goes by factsKnown, Copied writes them in each case and UndoBegin never.
  bool facts = r.kind == RecordKind::End     ? r.outcome != Outcome::NotMade
               : r.kind == RecordKind::Begin ? r.factsKnown
                                             : r.kind == RecordKind::Copied;
  if (facts) {
    fields.push_back({"size", number(r.size)});
    // Signed, so number() will not do: it would write -5 as 18446744073709551611.
    fields.push_back({"modified", std::to_string(r.modified)});
    fields.push_back({"device", number(r.device)});
    fields.push_back({"identity", number(r.identity)});
  }
  // An End record of a copy compared byte for byte says so as its last field.
  if (r.kind == RecordKind::End && r.contentVerified)
    fields.push_back({"verified", json_string("content")});
  return object(fields);
}

std::optional<Record> decode(std::string_view line) {
  auto fields = FlatObjectReader(line).read();
  if (!fields) return std::nullopt;
  FieldReader in(*fields);
  std::string kindText;
  // The header line has no record key and so ends here without a record.
  if (!in.text("record", kindText)) return std::nullopt;
  auto kind = value_of(kindNames, kindText);
  if (!kind) return std::nullopt;
  Record record;
  record.kind = *kind;
  if (!read_fields(in, record)) return std::nullopt;
  return record;
}

}  // namespace journal
