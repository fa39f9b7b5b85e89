/*
 * Parses JSON text into a Value tree with nlohmann's SAX parser. The parser reads through
 * TrackingIterator, whose every step writes its position to a cursor that TreeBuilder also holds,
 * so each event can record where its value or key ends and a number can copy its own characters
 * out of the text. TreeBuilder keeps a stack of open containers and fills the root, the next
 * element or the last key's value. On failure it turns nlohmann's error into a ReadError with line
 * and column through error_at, and parse reports that error ahead of any other.
 */
#include "json/parse.hpp"

#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>

#include "json_text.hpp"

namespace json {
namespace {

// An iterator over the text that reports how far the JSON lexer has read: every step stores the
// new position in a cursor shared with the tree builder.
class TrackingIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackingIterator() = default;
  TrackingIterator(const char* position, const char** cursor)
      : position_(position), cursor_(cursor) {}

  reference operator*() const { return *position_; }
  // After each step the cursor points just past the last byte the lexer has taken, which is what
  // consumed() measures.
  TrackingIterator& operator++() {
    *cursor_ = ++position_;
    return *this;
  }
  TrackingIterator operator++(int) {
    TrackingIterator before = *this;
    ++*this;
    return before;
  }
  // Only positions are compared; both ends of a parse share the same cursor.
  bool operator==(const TrackingIterator& other) const { return position_ == other.position_; }

 private:
  const char* position_ = nullptr;
  const char** cursor_ = nullptr;
};

// Every character a JSON number can contain, used to scan back from a number's end to its start.
bool is_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// nlohmann's error id for a number beyond the double range.
constexpr int number_overflow_id = 406;

// Builds the Value tree from the lexer's events, with the offset where each value and key ends.
class TreeBuilder {
 public:
  TreeBuilder(std::string_view text, const char** cursor) : text_(text), cursor_(cursor) {}

  bool null() { return place(Value{}); }
  bool boolean(bool b) {
    Value value;
    value.kind = Value::Kind::Bool;
    value.boolean = b;
    return place(std::move(value));
  }
  // The lexer's converted value is ignored and the number's text is taken from the source, so
  // "1.50" or an integer too big for 64 bits keeps its digits as written.
  bool number_integer(nlohmann::json::number_integer_t) { return number(); }
  bool number_unsigned(nlohmann::json::number_unsigned_t) { return number(); }
  bool number_float(nlohmann::json::number_float_t, const std::string&) { return number(); }
  bool string(std::string& s) {
    Value value;
    value.kind = Value::Kind::String;
    value.text = std::move(s);
    return place(std::move(value));
  }
  bool binary(nlohmann::json::binary_t&) { return false; }
  bool start_object(std::size_t) { return open(Value::Kind::Object); }
  bool start_array(std::size_t) { return open(Value::Kind::Array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  // Duplicate keys each get their own Member; the value left empty here is filled by the next
  // event through slot().
  bool key(std::string& k) {
    open_.back()->members.push_back(Member{std::move(k), consumed(), {}});
    return true;
  }
  bool parse_error(std::size_t byte, const std::string&, const nlohmann::json::exception& ex) {
    error_ = describe_syntax_error(byte, ex);
    return false;
  }

  std::optional<ReadError> take_error() { return std::move(error_); }
  Value take_root() { return std::move(root_); }

 private:
  std::size_t consumed() const { return static_cast<std::size_t>(*cursor_ - text_.data()); }

  // For "[12,3]" the lexer has read the ',' so consumed() is 4; text_[3] is not a digit, so end
  // becomes 3, and the scan back stops at '[' with start 1, giving "12". A number that ends the
  // text, as in "12", leaves end at 2.
  bool number() {
    // The lexer reads one byte past a number unless the text ends there; a number ends in a digit.
    std::size_t end = consumed();
    if (end > 0 && !(text_[end - 1] >= '0' && text_[end - 1] <= '9')) --end;
    std::size_t start = end;
    while (start > 0 && is_number_char(text_[start - 1])) --start;
    Value value;
    value.kind = Value::Kind::Number;
    value.text.assign(text_.substr(start, end - start));
    value.end = end;
    return place(std::move(value), end);
  }

  bool place(Value&& value) { return place(std::move(value), consumed()); }

  // Once no container is open the root is finished, and describe_syntax_error then reports
  // anything further as trailing characters.
  bool place(Value&& value, std::size_t end) {
    value.end = end;
    slot() = std::move(value);
    if (open_.empty()) complete_ = true;
    return true;
  }

  // The root container is opened with the stack empty, so at most max_depth containers nest;
  // returning false stops sax_parse and parse reports error_.
  bool open(Value::Kind kind) {
    if (static_cast<int>(open_.size()) >= max_depth) {
      error_ = error_at(text_, consumed(), "recursion limit exceeded");
      return false;
    }
    Value& container = slot();
    container.kind = kind;
    // The pointer stays valid while the container is open: new values go into the innermost
    // container, so the vectors holding outer containers do not grow until those close.
    open_.push_back(&container);
    return true;
  }

  bool close() {
    // The lexer has just read the closing bracket, so end is the offset past it.
    open_.back()->end = consumed();
    open_.pop_back();
    if (open_.empty()) complete_ = true;
    return true;
  }

  // Where the next value goes: the root, the next element, or the value of the last key.
  Value& slot() {
    if (open_.empty()) return root_;
    Value& parent = *open_.back();
    if (parent.kind == Value::Kind::Array) return parent.elements.emplace_back();
    return parent.members.back().value;
  }

  ReadError describe_syntax_error(std::size_t byte, const nlohmann::json::exception& ex) const {
    if (complete_) {
      std::size_t start = root_.end;
      while (start < text_.size() && is_whitespace(text_[start])) ++start;
      return error_at(text_, start + 1, "trailing characters");
    }
    // A byte position past the text's end means the text ran out, so the error names the innermost
    // open container's kind, or a bare value when none is open.
    if (byte > text_.size()) {
      const char* what = "EOF while parsing a value";
      if (!open_.empty()) {
        what = open_.back()->kind == Value::Kind::Array ? "EOF while parsing a list"
                                                        : "EOF while parsing an object";
      }
      return error_at(text_, text_.size(), what);
    }
    if (ex.id == number_overflow_id) return error_at(text_, byte, "number out of range");
    // nlohmann's text: "[json.exception.parse_error.101] parse error at line 1, column 2: <why>"
    std::string_view message = ex.what();
    // Keeps only the reason after the first ": ", as the location is given by line and column
    // instead.
    if (const auto colon = message.find(": "); colon != std::string_view::npos) {
      message.remove_prefix(colon + 2);
    }
    return error_at(text_, byte, std::string(message));
  }

  std::string_view text_;
  const char** cursor_;
  Value root_;
  std::vector<Value*> open_;
  bool complete_ = false;
  std::optional<ReadError> error_;
};

}  // namespace

// Offsets past the text are clamped to its end. The line counts the '\n' bytes before the offset
// from 1, and the column counts the bytes between the line's start and the offset: for "a\nbc" and
// offset 3, line is 2 and column 1.
ReadError error_at(std::string_view text, std::size_t offset, std::string message) {
  if (offset > text.size()) offset = text.size();
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return ReadError{std::move(message), line, offset - line_start};
}

std::expected<Value, ReadError> parse(std::string_view text) {
  // nlohmann skips a byte-order mark silently; a strict reader refuses it like any other byte.
  if (!text.empty() && static_cast<unsigned char>(text.front()) == 0xEF) {
    return std::unexpected(error_at(text, 1, "expected value"));
  }
  // The cursor is shared by both iterators and the builder, and must outlive sax_parse.
  const char* cursor = text.data();
  TreeBuilder builder(text, &cursor);
  const bool ok =
      nlohmann::json::sax_parse(TrackingIterator(text.data(), &cursor),
                                TrackingIterator(text.data() + text.size(), &cursor), &builder);
  // The builder's own error is the more specific one, so it wins; a plain false from sax_parse
  // with no such error falls back to a message at the cursor.
  if (auto error = builder.take_error()) return std::unexpected(std::move(*error));
  if (!ok) return std::unexpected(error_at(text, cursor - text.data(), "invalid JSON text"));
  return builder.take_root();
}

}  // namespace json
