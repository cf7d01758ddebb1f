#include "engine/content/ContentError.h"

namespace engine::content {

std::string ContentError::Format(std::string_view file, Position at, std::string_view objectPath,
                                 std::string_view field, std::string_view message) {
  std::string out;
  if (!file.empty()) {
    out += file;
    if (at.known()) {
      out += ':' + std::to_string(at.line);
      if (at.column > 0) out += ':' + std::to_string(at.column);
    }
    out += ": ";
  }
  if (!objectPath.empty()) {
    out += objectPath;
    out += ": ";
  }
  if (!field.empty()) {
    out += field;
    out += ": ";
  }
  out += message;
  return out;
}

}  // namespace engine::content
