#pragma once
// What an interface component adds to its canvas's change signature (see CanvasPass.h): one cheap
// cast per component finds every part that matters, instead of one cast per kind.
#include <cstdint>

namespace engine::ui {

class UiSignaturePart {
 public:
  virtual ~UiSignaturePart() = default;
  // Changes whenever what the component contributes to layout or drawing may have changed.
  virtual std::uint64_t UiSignature() const = 0;
};

}  // namespace engine::ui
