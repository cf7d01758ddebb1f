#include "engine/content/Json.h"

#include "engine/content/ContentError.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>

namespace engine::content {

// Positions come from a second walk over the text, in step with the tree nlohmann built: the text
// is known to be valid by then, so the walk only needs to find where each value and key starts.
struct DocumentBuilder {
  Document& doc;
  std::string_view text;
  size_t at = 0;
  int line = 1;
  int column = 1;

  Position here() const { return {line, column}; }

  void advance() {
    if (at >= text.size()) return;
    unsigned char c = static_cast<unsigned char>(text[at++]);
    if (c == '\n') {
      ++line;
      column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++column;  // UTF-8 continuation bytes belong to the character before
    }
  }

  void skipSpace() {
    while (at < text.size()) {
      char c = text[at];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        advance();
      } else if (c == '/' && at + 1 < text.size() && text[at + 1] == '/') {
        // As nlohmann reads them: a line comment ends at a line feed or a carriage return.
        while (at < text.size() && text[at] != '\n' && text[at] != '\r') advance();
      } else if (c == '/' && at + 1 < text.size() && text[at + 1] == '*') {
        advance();
        advance();
        while (at + 1 < text.size() && !(text[at] == '*' && text[at + 1] == '/')) advance();
        if (at + 1 < text.size()) {
          advance();
          advance();
        } else {
          at = text.size();
        }
      } else {
        return;
      }
    }
  }

  // A string token; its decoded value.
  std::string readString() {
    size_t start = at;
    bool escaped = false;
    advance();  // opening quote
    while (at < text.size() && text[at] != '"') {
      if (text[at] == '\\') {
        escaped = true;
        advance();
      }
      advance();
    }
    advance();  // closing quote
    std::string_view token = text.substr(start, at - start);
    if (!escaped) return std::string(token.substr(1, token.size() - 2));
    return Json::parse(token).get<std::string>();
  }

  // A number, true, false or null: at least one character, so that every walk moves on.
  void skipBare() {
    advance();
    while (at < text.size()) {
      char c = text[at];
      if (c == ',' || c == ']' || c == '}' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == ':')
        return;
      advance();
    }
  }

  // After a member or an element: the next character must be `close` or a comma. The text is
  // valid, so this holds unless the walk reads it otherwise than nlohmann did; then the file is
  // reported, never walked on from a wrong place.
  void expectSeparator(char close) {
    skipSpace();
    if (at < text.size() && text[at] != ',' && text[at] != close)
      fail(here(), fmt::format("malformed JSON: expected ',' or '{}'", close));
  }

  [[noreturn]] void fail(Position at, std::string_view message) const {
    throw ContentError(ContentError::Format(doc.displayName_, at, {}, {}, message));
  }

  // Walks one value of the text. `j` is the tree's node for it, or nullptr where the text and the
  // tree part (nowhere for text nlohmann accepted, but the walk never relies on that): the text
  // alone decides the structure, so a key given twice is found whatever its values are.
  void walk(const Json* j, Position key, int depth) {
    skipSpace();
    if (j) doc.positions_[j] = {here(), key.known() ? key : here()};
    if (at >= text.size()) return;
    char c = text[at];
    if ((c == '{' || c == '[') && depth >= kMaxContentNesting)
      fail(here(), fmt::format("arrays and objects nested deeper than {} levels", kMaxContentNesting));
    if (c == '{') {
      advance();
      std::set<std::string> seen;
      for (;;) {
        skipSpace();
        if (at >= text.size()) return;
        if (text[at] == '}') {
          advance();
          return;
        }
        if (text[at] == ',') {
          advance();
          continue;
        }
        if (text[at] != '"') fail(here(), "malformed JSON: expected a key");
        Position keyAt = here();
        std::string k = readString();
        if (!seen.insert(k).second) fail(keyAt, fmt::format("duplicate key \"{}\"", k));
        skipSpace();
        if (at >= text.size() || text[at] != ':') fail(here(), "malformed JSON: expected ':'");
        advance();
        const Json* member = nullptr;
        if (j && j->is_object())
          if (auto it = j->find(k); it != j->end()) member = &*it;
        walk(member, keyAt, depth + 1);
        expectSeparator('}');
      }
    } else if (c == '[') {
      advance();
      size_t index = 0;
      for (;;) {
        skipSpace();
        if (at >= text.size()) return;
        if (text[at] == ']') {
          advance();
          return;
        }
        if (text[at] == ',') {
          advance();
          continue;
        }
        const Json* element = j && j->is_array() && index < j->size() ? &(*j)[index] : nullptr;
        ++index;
        walk(element, {}, depth + 1);
        expectSeparator(']');
      }
    } else if (c == '"') {
      readString();
    } else {
      skipBare();
    }
  }
};

namespace {

// Where the DOM parser gave up, for its faults that carry no position (a number out of range such as
// 1e999): the SAX parser reports the byte offset just past the token; the position is its start.
class FaultOffset final : public nlohmann::json_sax<Json> {
 public:
  std::optional<size_t> offset;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception&) override {
    offset = position >= lastToken.size() ? position - lastToken.size() : 0;
    return false;
  }
};

// The line:column of a byte offset, counted as the position walk counts.
Position PositionAt(std::string_view text, size_t offset) {
  Position p{1, 1};
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++p.line;
      p.column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++p.column;
    }
  }
  return p;
}

// "[json.exception.out_of_range.406] number overflow parsing '1e999'" → "number overflow parsing '1e999'".
std::string ReasonOf(const std::string& what) {
  size_t r = what.find("] ");
  return r == std::string::npos ? what : what.substr(r + 2);
}

}  // namespace

std::shared_ptr<const Document> Document::Parse(std::string_view text, std::string displayName) {
  auto doc = std::make_shared<Document>();
  doc->displayName_ = std::move(displayName);
  // nlohmann takes a NUL byte for the end of the input and would ignore the rest of the file.
  if (size_t nul = text.find('\0'); nul != std::string_view::npos)
    throw ContentError(ContentError::Format(doc->displayName_, PositionAt(text, nul), {}, {}, "malformed JSON: a NUL byte"));
  try {
    doc->root_ = Json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
  } catch (const Json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error while …"
    std::string what = e.what();
    Position at;
    std::string reason = what;
    size_t p = what.find(" at line ");
    if (p != std::string::npos) {
      at.line = std::atoi(what.c_str() + p + 9);
      size_t q = what.find("column ", p);
      if (q != std::string::npos) at.column = std::atoi(what.c_str() + q + 7);
      size_t colon = what.find(": ", p);
      if (colon != std::string::npos) reason = what.substr(colon + 2);
    } else {
      reason = ReasonOf(what);
    }
    throw ContentError(ContentError::Format(doc->displayName_, at, {}, {}, "malformed JSON: " + reason));
  } catch (const Json::exception& e) {
    FaultOffset fault;
    Json::sax_parse(text, &fault, nlohmann::detail::input_format_t::json, /*strict=*/true, /*ignore_comments=*/true);
    Position at = fault.offset ? PositionAt(text, *fault.offset) : Position{};
    throw ContentError(ContentError::Format(doc->displayName_, at, {}, {}, "malformed JSON: " + ReasonOf(e.what())));
  }
  DocumentBuilder b{*doc, text};
  // A byte-order mark is not part of the first line's columns.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") b.at = 3;
  try {
    b.walk(&doc->root_, {}, 0);
  } catch (const Json::exception& e) {
    // Cannot happen for text nlohmann accepted; if it does, it is still this file's fault.
    throw ContentError(ContentError::Format(doc->displayName_, b.here(), {}, {}, "malformed JSON: " + ReasonOf(e.what())));
  }
  return doc;
}

Position Document::PositionOf(const Json& value) const {
  auto it = positions_.find(&value);
  return it == positions_.end() ? Position{} : it->second.value;
}

Position Document::KeyPositionOf(const Json& value) const {
  auto it = positions_.find(&value);
  return it == positions_.end() ? Position{} : it->second.key;
}

std::string KindName(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    default: return "nothing";
  }
}

Json FloatJson(float value) {
  if (!std::isfinite(value)) return nullptr;
  if (value == 0.f) return 0.0;  // no "-0"
  std::string s = fmt::format("{}", value);
  return std::strtod(s.c_str(), nullptr);
}

}  // namespace engine::content
