#include "engine/ui/Ui.h"

#include "engine/content/Dump.h"
#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExactComponent.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

#include <cmath>

namespace engine::ui {

namespace {
// An element under a canvas dumps its screen rect [x, y, width, height] (pixels, origin bottom-left).
void DumpScreenRect(const GameObject& go, content::Json& object) {
  auto* rt = ExactComponent<RectTransform>(go);
  if (!rt || !rt->canvas()) return;
  const Rect r = rt->screenRect();
  content::Json a = content::Json::array();
  for (float v : {r.x, r.y, r.width, r.height}) a.push_back(content::FloatJson(std::round(v * 1000.f) / 1000.f));
  object["screenRect"] = std::move(a);
}
}  // namespace

void RegisterUiTypes() {
  auto& r = content::ComponentRegistry::Instance();
  r.Register<RectTransform>();
  r.Register<Canvas>();
  r.Register<CanvasScaler>();
  r.Register<CanvasGroup>();
  r.Register<Graphic>();
  r.Register<Image>();
  r.Register<Text>();
  r.Register<Button>();
  r.Method<Button>("SetInteractable", &Button::SetInteractable);
  r.Method<Graphic>("SetAlpha", &Graphic::SetAlpha);
  r.Method<CanvasGroup>("SetAlpha", &CanvasGroup::SetAlpha);
  r.Method<Image>("SetFillAmount", &Image::SetFillAmount);
  r.Method<Text>("SetText", &Text::SetText);
  RegisterUiAssets();
  content::SetObjectDumpExtension("screenRect", DumpScreenRect);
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
  if (auto* rt = ExactComponent<RectTransform>(*go); rt && rt->canvas()) return rt->screenCenter();
  Camera* cam = Camera::main();
  if (!cam) {
    why = fmt::format("{} is not under a canvas and there is no main camera to see it through", path);
    return std::nullopt;
  }
  return Vector2(cam->WorldToScreenPoint(go->transform().position()));
}

}  // namespace engine::ui
