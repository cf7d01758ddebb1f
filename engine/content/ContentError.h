#pragma once
// The one error type of content loading. Its message is the whole report:
//   content/scenes/level01.json:42:17: /Helicopter: Helicopter._speed: expected a number, got a string
// (file relative to the repository, line:column where known, object path, ShortType.field, reason).
#include "engine/content/JsonFwd.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace engine::content {

class ContentError : public std::runtime_error {
 public:
  explicit ContentError(const std::string& message) : std::runtime_error(message) {}

  // Joins the parts that are present: "FILE:LINE:COL: OBJECT: FIELD: message".
  static std::string Format(std::string_view file, Position at, std::string_view objectPath,
                            std::string_view field, std::string_view message);
};

}  // namespace engine::content
