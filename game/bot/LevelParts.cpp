#include "game/bot/LevelParts.h"

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"
#include "framework/levels/FirstScene.h"
#include "framework/ui/StartMenu.h"
#include "game/levels/LevelInfo.h"
#include "game/rope/Connector.h"
#include "game/rope/RopeHandler.h"
#include "game/rope/RopeHead.h"
#include "game/stretcher/CharacterHandler.h"
#include "game/stretcher/Stretcher.h"
#include "game/system/LevelHelper.h"
#include "game/system/SystemConfigs.h"

#include <cmath>

namespace Project::Scripts::Bot {

namespace {

// The fly button and the finish screens are found by their behaviours' names: the bot presses
// what the player sees, whichever class draws it.
constexpr std::string_view kFlyButtonType = "Project::Scripts::Ui::ButtonPressed";
constexpr std::string_view kFinishScreenType = "Template::Scripts::UI::WinLose::FinishView";

bool HasComponentNamed(const engine::GameObject& go, std::string_view type) {
  for (const auto& c : go.components())
    if (engine::content::QualifiedTypeName(*c) == type) return true;
  return false;
}

bool Finite(const engine::Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

std::string LevelParts::Missing() const {
  std::string missing;
  auto add = [&](const char* what) { missing += missing.empty() ? what : std::string(", ") + what; };
  if (heads.empty()) add("rope heads");
  if (connectors.empty()) add("connectors");
  if (!levelHelper) add("LevelHelper");
  return missing;
}

LevelParts GatherLevelParts(engine::World& world) {
  LevelParts parts;
  for (auto* h : world.FindObjectsOfType<Rope::RopeHead>()) parts.heads.emplace_back(h);
  for (auto* c : world.FindObjectsOfType<Connector>()) parts.connectors.emplace_back(c);
  if (auto* l = world.FindObjectOfType<System::LevelHelper>()) parts.levelHelper = engine::Ref<System::LevelHelper>(l);
  if (auto* s = world.FindObjectOfType<Stretcher::Stretcher>()) parts.stretcher = engine::Ref<Stretcher::Stretcher>(s);
  if (auto* m = world.FindObjectOfType<Template::Scripts::UI::StartMenu::StartMenu>())
    parts.startMenu = engine::Ref<Template::Scripts::UI::StartMenu::StartMenu>(m);
  for (engine::GameObject* go : world.activeScene().AllObjects()) {
    if (HasComponentNamed(*go, kFlyButtonType)) parts.flyButtons.emplace_back(go);
    if (HasComponentNamed(*go, kFinishScreenType)) parts.finishScreens.emplace_back(go);
  }
  return parts;
}

bool IsBootScene(engine::World& world) {
  return world.FindObjectOfType<Template::Scripts::FirstScene::FirstScene>() != nullptr;
}

std::optional<engine::Vector2> ScreenOfWorld(const engine::Vector3& world) {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return std::nullopt;
  const engine::Vector3 s = cam->WorldToScreenPoint(world);
  const engine::Vector2 p(s.x, s.y);
  if (s.z <= 0 || !Finite(p)) return std::nullopt;
  return p;
}

std::optional<engine::Vector2> ScreenOfObject(engine::World& world, const engine::GameObject& object) {
  std::string why;
  std::optional<engine::Vector2> p = engine::ui::ScreenPointOfTarget(world, object.path(), why);
  if (!p || !Finite(*p)) return std::nullopt;
  return p;
}

engine::GameObject* VisibleFlyButton(const LevelParts& parts) {
  for (const auto& b : parts.flyButtons)
    if (b && b->activeInHierarchy()) return b.get();
  return nullptr;
}

engine::GameObject* VisibleFinishButton(const LevelParts& parts) {
  for (const auto& screen : parts.finishScreens) {
    if (!screen) continue;
    for (engine::ui::Button* button : screen->GetComponentsInChildren<engine::ui::Button>())
      if (button->gameObject().activeInHierarchy() && button->interactable() && button->enabled())
        return &button->gameObject();
  }
  return nullptr;
}

bool StartMenuShowing(const LevelParts& parts) {
  if (!parts.startMenu || !parts.startMenu->gameObject().activeInHierarchy()) return false;
  for (engine::Transform* child : parts.startMenu->transform().children())
    if (child->gameObject().activeInHierarchy()) return true;
  return false;
}

engine::Vector3 LoadCentre(engine::World& world, const LevelParts& parts) {
  engine::Vector3 sum(0.f);
  float mass = 0.f;
  if (parts.stretcher) {
    const float m = System::GeneralOf(*parts.stretcher).RigidbodyMass;
    sum += parts.stretcher->transform().position() * m;
    mass += m;
  }
  for (auto* character : world.FindObjectsOfType<General::CharacterHandler>())
    for (engine::Rigidbody* body : character->gameObject().GetComponentsInChildren<engine::Rigidbody>()) {
      sum += body->transform().position() * body->mass();
      mass += body->mass();
    }
  for (auto* cargo : world.FindObjectsOfType<Levels::Cargo>())
    if (engine::Rigidbody* body = cargo->gameObject().GetComponent<engine::Rigidbody>()) {
      sum += body->transform().position() * body->mass();
      mass += body->mass();
    }
  return mass > 0 ? sum / mass : engine::Vector3(0.f);
}

}  // namespace Project::Scripts::Bot
