#include "engine/ui/CanvasPass.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ExactComponent.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiMeshBuilder.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace engine::ui {

namespace {

std::vector<Canvas*>& LiveCanvases() {
  static std::vector<Canvas*> list;
  return list;
}

// FNV-1a over 64-bit words: order-sensitive, cheap, no allocation.
struct Hash {
  std::uint64_t h = 1469598103934665603ull;
  void Add(std::uint64_t v) { h = (h ^ v) * 1099511628211ull; }
  void Add(const void* p) { Add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))); }
  void Add(float f) { Add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(f))); }
};

void HashTree(const GameObject& go, Hash& h) {
  if (!go.activeInHierarchy()) return;
  h.Add(&go);
  h.Add(static_cast<std::uint64_t>(go.transform().worldVersion()));
  const Component* own = &go.transform();
  for (const auto& c : go.components()) {
    if (c.get() == own) continue;
    if (auto* part = dynamic_cast<const UiSignaturePart*>(c.get())) {
      h.Add(part);
      h.Add(part->UiSignature());
    }
  }
  h.Add(static_cast<std::uint64_t>(go.transform().childCount()));
  for (const Transform* child : go.transform().children()) HashTree(child->gameObject(), h);
}

std::uint64_t Signature(const Canvas& c) {
  Hash h;
  h.Add(static_cast<std::uint64_t>(Screen::width()) << 32 | static_cast<std::uint32_t>(Screen::height()));
  h.Add(static_cast<std::uint64_t>(Screen::version()));
  h.Add(static_cast<std::uint64_t>(c.renderMode()));
  h.Add(static_cast<std::uint64_t>(c.sortingOrder()));
  h.Add(c.planeDistance());
  h.Add(c.scaleFactor());
  if (Camera* cam = c.eventCamera()) {
    h.Add(cam);
    h.Add(static_cast<std::uint64_t>(cam->transform().worldVersion()));
    h.Add(cam->fieldOfView());
    h.Add(cam->aspect());
  }
  HashTree(c.gameObject(), h);
  return h.h;
}

void LayoutTree(GameObject& go) {
  if (!go.activeInHierarchy()) return;
  if (auto* rt = ExactComponent<RectTransform>(go)) rt->SyncTransform();
  for (Transform* child : go.transform().children()) LayoutTree(child->gameObject());
}

void DrawTree(GameObject& go, float alpha, UiMeshBuilder& mesh, float scale, bool flatten) {
  if (!go.activeInHierarchy()) return;
  const Component* own = &go.transform();
  for (const auto& c : go.components())
    if (c.get() != own)
      if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->enabled()) alpha *= g->alpha();
  for (const auto& c : go.components())
    if (auto* g = c.get() != own ? dynamic_cast<Graphic*>(c.get()) : nullptr; g && g->enabled()) {
      mesh.BeginElement(go.transform().localToWorldMatrix(), alpha, flatten);
      g->Populate(mesh, scale);
    }
  for (Transform* child : go.transform().children()) DrawTree(child->gameObject(), alpha, mesh, scale, flatten);
}

void RaycastTree(Canvas& canvas, GameObject& go, bool blocks, Vector2 screen, int& depth,
                 std::vector<RaycastResult>& out) {
  if (!go.activeInHierarchy()) return;
  for (const auto& c : go.components())
    if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->enabled() && !g->blocksRaycasts()) blocks = false;
  for (const auto& c : go.components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (!g || !g->enabled()) continue;
    ++depth;
    if (!blocks || !g->raycastTarget()) continue;
    Vector2 local;
    if (!canvas.ScreenPointToLocal(go.transform(), screen, local) || !g->HitTest(local)) continue;
    RaycastResult r;
    r.gameObject = Ref<GameObject>(&go);
    r.graphic = g;
    r.canvas = &canvas;
    r.sortingOrder = canvas.sortingOrder();
    r.depth = depth;
    r.screenPosition = screen;
    r.worldPosition = go.transform().TransformPoint(Vector3(local, 0.f));
    if (Camera* cam = canvas.eventCamera()) r.distance = glm::length(r.worldPosition - cam->transform().position());
    out.push_back(r);
  }
  for (Transform* child : go.transform().children()) RaycastTree(canvas, child->gameObject(), blocks, screen, depth, out);
}

// Sibling indices from the scene root down to `go` (at most 64 levels are compared).
int PathOf(const GameObject& go, std::array<int, 64>& path) {
  int n = 0;
  for (const Transform* t = &go.transform(); t; t = t->parent()) {
    if (n < 64) path[n] = t->GetSiblingIndex();
    ++n;
  }
  n = std::min(n, 64);
  std::reverse(path.begin(), path.begin() + n);
  return n;
}

}  // namespace

void CanvasPass::Remember(Canvas& c) {
  auto& list = LiveCanvases();
  if (std::find(list.begin(), list.end(), &c) == list.end()) list.push_back(&c);
}

void CanvasPass::Forget(Canvas& c) {
  auto& list = LiveCanvases();
  list.erase(std::remove(list.begin(), list.end(), &c), list.end());
}

bool CanvasPass::HierarchyBefore(const GameObject& a, const GameObject& b) {
  const bool aActive = &a.scene() == &a.world().activeScene(), bActive = &b.scene() == &b.world().activeScene();
  if (aActive != bActive) return aActive;
  std::array<int, 64> pa{}, pb{};
  const int na = PathOf(a, pa), nb = PathOf(b, pb);
  for (int i = 0; i < std::min(na, nb); ++i)
    if (pa[i] != pb[i]) return pa[i] < pb[i];
  return na < nb;
}

void CanvasPass::RootCanvases(World& world, std::vector<Canvas*>& out) {
  out.clear();
  for (Canvas* c : LiveCanvases())
    if (&c->gameObject().world() == &world && c->enabled() && c->gameObject().activeInHierarchy() && c->isRootCanvas())
      out.push_back(c);
  // Insertion sort: a handful of canvases, stable, and no temporary buffer (a frame whose canvases
  // did not change allocates nothing).
  auto before = [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
    return HierarchyBefore(a->gameObject(), b->gameObject());
  };
  for (std::size_t i = 1; i < out.size(); ++i)
    for (std::size_t j = i; j > 0 && before(out[j], out[j - 1]); --j) std::swap(out[j], out[j - 1]);
}

void CanvasPass::UpdateLayout(Canvas& c) {
  LayoutPassScope pass;
  const std::uint64_t before = Signature(c);
  if (c.laidOut_ && before == c.signature_) return;
  c.PlaceRoot();
  for (Transform* child : c.transform().children()) LayoutTree(child->gameObject());
  // What the layout itself wrote is part of the new state, not a change to react to next time.
  c.signature_ = Signature(c);
  c.laidOut_ = true;
  c.drawDirty_ = true;
}

void CanvasPass::UpdateDraw(Canvas& c) {
  LayoutPassScope pass;
  UpdateLayout(c);
  if (!c.drawDirty_) return;
  c.drawDirty_ = false;
  UiCanvasDraw& d = c.draw_;
  d.space = c.space();
  d.sortingOrder = c.sortingOrder();
  d.camera = d.space == UiSpace::Camera ? c.eventCamera() : nullptr;
  const float W = static_cast<float>(std::max(Screen::width(), 1)), H = static_cast<float>(std::max(Screen::height(), 1));
  if (d.space == UiSpace::Overlay) {
    d.viewProjection = glm::ortho(0.f, W, 0.f, H, -1.f, 1.f);
  } else if (Camera* cam = c.eventCamera()) {
    d.viewProjection = cam->projectionMatrix() * cam->worldToCameraMatrix();
  } else {
    d.viewProjection = Matrix4x4(1.f);
  }
  UiMeshBuilder mesh(d);
  mesh.Reset();
  const float scale = c.scaleFactor();
  DrawTree(c.gameObject(), 1.f, mesh, scale, d.space == UiSpace::Overlay);
  // One counter for the process: a canvas made at a freed canvas's address never repeats a
  // version the renderer has cached for the old one.
  static std::uint64_t nextVersion = 0;
  d.version = ++nextVersion;
}

void CanvasPass::Raycast(Canvas& c, Vector2 screen, std::vector<RaycastResult>& out) {
  LayoutPassScope pass;
  UpdateLayout(c);
  const std::size_t first = out.size();
  int depth = 0;
  RaycastTree(c, c.gameObject(), true, screen, depth, out);
  std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}

void CollectCanvasDraws(World& world, int /*width*/, int /*height*/, std::vector<const UiCanvasDraw*>& out) {
  static thread_local std::vector<Canvas*> roots;
  CanvasPass::RootCanvases(world, roots);
  out.clear();
  for (Canvas* c : roots) {
    CanvasPass::UpdateDraw(*c);
    out.push_back(&c->draw());
  }
}

}  // namespace engine::ui
