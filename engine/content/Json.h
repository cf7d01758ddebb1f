#pragma once
// Content JSON: nlohmann-json read with comments allowed, remembering where every value sits.
//
// nlohmann parses the text (errors carry its line and column); a second walk over the same text,
// in step with the tree, records where each value and key starts. A Document owns one parsed file. PositionOf(value) gives the 1-based line:column of any value of
// its tree (KeyPositionOf: of the key naming it), so that content errors point into the file. The
// tree is never modified after parsing, which keeps the values' addresses — the lookup keys — stable.
#include "engine/content/JsonFwd.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine::content {

// Content deeper than this (arrays and objects inside each other) is an error, not a stack overflow.
inline constexpr int kMaxContentNesting = 256;
// Content files larger than this are not read.
inline constexpr std::size_t kMaxContentFileBytes = 64u << 20;

class Document {
 public:
  Document() = default;
  // Positions are keyed by the tree's node addresses: a copy would not find its own.
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Parses `text`; `displayName` ("content/scenes/level01.json") names the file in errors.
  // Malformed JSON (numbers out of range too), duplicate keys and nesting deeper than
  // kMaxContentNesting throw ContentError with the position in the file.
  static std::shared_ptr<const Document> Parse(std::string_view text, std::string displayName);

  const Json& root() const { return root_; }
  const std::string& displayName() const { return displayName_; }
  // Where the value starts; unknown ({}) for values outside this document.
  Position PositionOf(const Json& value) const;
  // Where the key naming this object member starts; the value's own position for other values.
  Position KeyPositionOf(const Json& value) const;
  bool Owns(const Json& value) const { return positions_.count(&value) != 0; }

 private:
  struct Where {
    Position value;
    Position key;
  };
  Json root_;
  std::string displayName_;
  std::unordered_map<const Json*, Where> positions_;
  friend struct DocumentBuilder;
};

// "a number", "a string", "a boolean", "an array", "an object", "null": the kind of a value, as
// content error messages name it.
std::string KindName(const Json& value);

// A float as the shortest decimal that reads back as the same float (0.3f dumps as 0.3, not
// 0.30000001192092896).
Json FloatJson(float value);

}  // namespace engine::content
