#pragma once
// Settings for a whole subtree of interface elements: its alpha (nested groups multiply), whether
// its elements take input (interactable) and whether they catch the pointer at all (blocksRaycasts;
// false lets presses through to what lies below).
#include "engine/core/Behaviour.h"
#include "engine/ui/UiSignature.h"

#include <cstdint>

namespace engine::content {
class FieldTable;
}

namespace engine {
class GameObject;
}

namespace engine::ui {

class CanvasGroup final : public Behaviour, public UiSignaturePart {
 public:
  CanvasGroup() = default;
  static const content::FieldTable& Fields();

  float alpha() const { return alpha_; }
  void SetAlpha(float a);  // clamped to 0..1
  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool on);
  std::uint32_t version() const { return version_; }
  std::uint64_t UiSignature() const override { return std::uint64_t{version_} * 2 + (enabled() ? 1 : 0); }

  // What the enabled groups on `go` and its ancestors say together.
  struct Effect {
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
  };
  static Effect Of(const GameObject& go);
  // Of(go).interactable alone (what buttons ask every frame).
  static bool InteractableAt(const GameObject& go);

 private:
  float alpha_ = 1.f;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  std::uint32_t version_ = 0;
};

}  // namespace engine::ui
