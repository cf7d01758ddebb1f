#include "engine/ui/Ui.h"

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

namespace engine::ui {

void RegisterUiTypes() {
  auto& r = content::ComponentRegistry::Instance();
  r.Register<RectTransform>("engine::ui::RectTransform");
  r.Register<Canvas>("engine::ui::Canvas");
  r.Register<CanvasScaler>("engine::ui::CanvasScaler");
  r.Register<CanvasGroup>("engine::ui::CanvasGroup");
  r.Register<Graphic>("engine::ui::Graphic");
  r.Register<Image>("engine::ui::Image");
  r.Register<Text>("engine::ui::Text");
  r.Register<Button>("engine::ui::Button");
  r.Method<Button>("SetInteractable", &Button::SetInteractable);
  r.Method<Graphic>("SetAlpha", &Graphic::SetAlpha);
  r.Method<CanvasGroup>("SetAlpha", &CanvasGroup::SetAlpha);
  r.Method<Image>("SetFillAmount", &Image::SetFillAmount);
  r.Method<Text>("SetText", &Text::SetText);
  RegisterUiAssets();
}

void Install(World& world) {
  if (world.GetSubsystem<EventSystem>()) return;
  world.AddSubsystem(std::make_unique<EventSystem>(world));
}

std::optional<Vector2> ScreenPointOfTarget(World& world, std::string_view path, std::string& why) {
  GameObject* go = world.activeScene().FindByPath(path);
  if (!go) go = world.persistentScene().FindByPath(path);
  if (!go) {
    why = fmt::format("no object {} in the scene", path);
    return std::nullopt;
  }
  if (auto* rt = go->GetComponent<RectTransform>(); rt && rt->canvas()) return rt->screenCenter();
  Camera* cam = Camera::main();
  if (!cam) {
    why = fmt::format("{} is not under a canvas and there is no main camera to see it through", path);
    return std::nullopt;
  }
  return Vector2(cam->WorldToScreenPoint(go->transform().position()));
}

}  // namespace engine::ui
