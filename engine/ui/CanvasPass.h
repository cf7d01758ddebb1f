#pragma once
// Internal to engine/ui: the walks over a canvas's tree that layout, drawing and the event
// system's ray cast share, and the list of live canvases.
//
// A canvas is laid out again (rects written into transforms) and its draw list rebuilt only when
// its signature changed: a hash of what its look depends on — the screen size and scale factor,
// the camera it stands in front of, and for every active object below it its identity, placement
// version, rect transform, graphic and canvas group values. Nothing is allocated when nothing
// changed.
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEvents.h"

#include <vector>

namespace engine {
class World;
}

namespace engine::ui {

struct CanvasPass {
  static void Remember(Canvas& c);
  static void Forget(Canvas& c);
  // The enabled root canvases on active objects of `world`, by sorting order, then hierarchy order.
  static void RootCanvases(World& world, std::vector<Canvas*>& out);
  // Lays the canvas out if anything under it changed since the last pass.
  static void UpdateLayout(Canvas& c);
  // UpdateLayout, then rebuilds the draw list when the layout changed since the last build.
  static void UpdateDraw(Canvas& c);
  // Every raycast-target graphic of the canvas under the screen point, topmost first, appended.
  static void Raycast(Canvas& c, Vector2 screen, std::vector<RaycastResult>& out);
  // Whether `a` comes before `b` in hierarchy order (active scene first).
  static bool HierarchyBefore(const GameObject& a, const GameObject& b);
};

}  // namespace engine::ui
