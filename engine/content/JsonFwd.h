#pragma once
// The content JSON type declared without its definition, for headers that only pass values along
// (field tables, codecs' declarations, error locations). Code that looks inside a value includes
// engine/content/Json.h.
#include <nlohmann/json_fwd.hpp>

namespace engine::content {

using Json = nlohmann::json;

class Document;

// Where a value sits in its file.
struct Position {
  int line = 0;    // 1-based; 0 when unknown
  int column = 0;  // 1-based, in characters of the line
  bool known() const { return line > 0; }
};

}  // namespace engine::content
