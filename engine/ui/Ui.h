#pragma once
// The interface layer's entry points.
//
//   engine::ui::RegisterUiTypes();   // once per process (RegisterEngineTypes does it)
//   engine::ui::Install(world);      // once per world (App::Start does it): the UI event system
//
// Content builds a screen from a Canvas object with RectTransform children:
//   { "name": "Canvas", "components": [ { "type": "Canvas", "sortingOrder": 1 },
//                                       { "type": "CanvasScaler", "matchWidthOrHeight": 1 } ],
//     "children": [ { "name": "FlyButton", "components": [
//         { "type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
//           "anchoredPosition": [0, 200], "sizeDelta": [400, 160] },
//         { "type": "Image", "color": [1, 0.8, 0.1, 1] },
//         { "type": "Button", "onClick": [ { "ref": "/System", "component": "LevelHelper", "method": "Go" } ] } ] } ] }
#include "engine/core/Math.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {
class World;
}

namespace engine::ui {

// Registers Canvas, CanvasScaler, RectTransform, Image, Text, Button, CanvasGroup and the Font
// and Sprite assets; adds the dump's screen rects and camera matrices. Idempotent.
void RegisterUiTypes();
// Adds the UI event system to the world (frame step 4, before Update); later calls do nothing.
void Install(World& world);

// The screen point an input script's "@/Path/To/Object" names, now: the centre of the object's
// screen rect when it has a RectTransform under a canvas, else its world position through the main
// camera. nullopt with `why` set when there is no such object (or no camera to see it through).
std::optional<Vector2> ScreenPointOfTarget(World& world, std::string_view path, std::string& why);

}  // namespace engine::ui
