#pragma once
// A world with the UI event system, a screen of a chosen size and an input state the frames read,
// plus makers for canvases and elements in code.
#include "engine/content/Registry.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputState.h"
#include "engine/render/Render.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

#include <functional>

namespace engine::ui::testing {

class UiWorld : public ::testing::Test {
 public:
  UiWorld() {
    content::RegisterContentTypes();
    render::RegisterRenderTypes();
    RegisterUiTypes();
    Screen::SetSize(1080, 1920);
    Input::SetCurrent(&input);
    Install(world);
  }
  ~UiWorld() override { Input::SetCurrent(nullptr); }

  // One frame whose input step feeds `feed` (nothing by default).
  void Frame(const std::function<void(InputState&)>& feed = {}) {
    World::FrameHooks hooks;
    hooks.input = [&] {
      input.BeginFrame();
      if (feed) feed(input);
    };
    world.RunFrame(1.f / 60.f, hooks);
  }
  void Down(Vector2 p) { Frame([p](InputState& s) { s.PointerDown(p); }); }
  void Move(Vector2 p) { Frame([p](InputState& s) { s.PointerMove(p); }); }
  void Up(Vector2 p) { Frame([p](InputState& s) { s.PointerUp(p); }); }

  GameObject& MakeCanvas(const char* name = "Canvas", int sortingOrder = 0) {
    GameObject& go = world.CreateGameObject(name);
    go.AddComponent<RectTransform>();
    go.AddComponent<Canvas>().SetSortingOrder(sortingOrder);
    go.AddComponent<CanvasScaler>();
    return go;
  }
  // An element centred at `center` (canvas units from the bottom-left of its parent) of `size`.
  RectTransform& MakeElement(GameObject& parent, const char* name, Vector2 center, Vector2 size) {
    GameObject& go = world.CreateGameObject(name, &parent.transform());
    auto& rt = go.AddComponent<RectTransform>();
    rt.SetAnchorMin({0.f, 0.f});
    rt.SetAnchorMax({0.f, 0.f});
    rt.SetAnchoredPosition(center);
    rt.SetSizeDelta(size);
    return rt;
  }
  Image& MakeImage(GameObject& parent, const char* name, Vector2 center, Vector2 size) {
    return MakeElement(parent, name, center, size).gameObject().AddComponent<Image>();
  }

  World world;
  InputState input;
};

}  // namespace engine::ui::testing
