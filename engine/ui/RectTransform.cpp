#include "engine/ui/RectTransform.h"

#include "engine/content/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ExactComponent.h"

#include <algorithm>
#include <limits>
#include <typeinfo>

namespace engine::ui {

namespace {
// While a canvas pass runs nothing changes rect values or the screen, so rects computed once in the
// pass are kept for its rest (they are asked for at every level below, by layout and drawing alike).
int g_passDepth = 0;
std::uint64_t g_passEpoch = 1;
// Grows whenever a canvas or a rect transform is made or destroyed.
std::uint64_t g_structure = 1;
}  // namespace

void RectTransform::StructureChanged() { ++g_structure; }
RectTransform::RectTransform() { StructureChanged(); }
RectTransform::~RectTransform() { StructureChanged(); }

LayoutPassScope::LayoutPassScope() {
  if (g_passDepth++ == 0) ++g_passEpoch;
}
LayoutPassScope::~LayoutPassScope() { --g_passDepth; }
bool LayoutPassScope::Cached(std::uint64_t& stamp) {
  if (g_passDepth == 0) return false;
  if (stamp == g_passEpoch) return true;
  stamp = g_passEpoch;
  return false;
}

// The rect arithmetic of the header, shared with the canvas pass.
struct Layout {
  static Vector2 Size(const RectTransform& rt, const Rect& parent) {
    return (rt.anchorMax_ - rt.anchorMin_) * parent.size() + rt.sizeDelta_;
  }
  static Vector2 PivotPoint(const RectTransform& rt, const Rect& parent) {
    Vector2 lo = parent.min() + rt.anchorMin_ * parent.size();
    Vector2 hi = parent.min() + rt.anchorMax_ * parent.size();
    return lo + (hi - lo) * rt.pivot_ + rt.anchoredPosition_;
  }
  static Rect Local(const RectTransform& rt, Vector2 size) {
    if (size.x < 0.f || size.y < 0.f) {
      if (!rt.warnedNegative_) {
        rt.warnedNegative_ = true;
        const GameObject& go = rt.gameObject();
        std::string file = go.scene().path().empty() ? std::string("(scene made in code)") : go.scene().path();
        log::warning("{}: {}: RectTransform has a negative size ({} x {}); it is drawn and hit as empty", file,
                     go.path(), size.x, size.y);
      }
      size = glm::max(size, Vector2(0.f));
    }
    return {-rt.pivot_.x * size.x, -rt.pivot_.y * size.y, size.x, size.y};
  }
};

const content::FieldTable& RectTransform::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<RectTransform>({
      Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin),
      Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax),
      Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot),
      Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition),
      Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta),
  });
  return table;
}

void RectTransform::Changed() {
  ++version_;
  warnedNegative_ = false;
  SyncTransform();
}

void RectTransform::SetAnchorMin(Vector2 v) {
  if (v == anchorMin_) return;
  anchorMin_ = v;
  Changed();
}
void RectTransform::SetAnchorMax(Vector2 v) {
  if (v == anchorMax_) return;
  anchorMax_ = v;
  Changed();
}
void RectTransform::SetPivot(Vector2 v) {
  if (v == pivot_) return;
  pivot_ = v;
  Changed();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
  if (v == anchoredPosition_) return;
  anchoredPosition_ = v;
  Changed();
}
void RectTransform::SetSizeDelta(Vector2 v) {
  if (v == sizeDelta_) return;
  sizeDelta_ = v;
  Changed();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  if (axis < 0 || axis > 1) return;
  Vector2 d = sizeDelta_;
  d[axis] = size - (anchorMax_[axis] - anchorMin_[axis]) * parentRect().size()[axis];
  SetSizeDelta(d);
}

Quaternion RectTransform::localRotation() const { return transform().localRotation(); }
void RectTransform::SetLocalRotation(const Quaternion& q) { transform().SetLocalRotation(q); }
Vector3 RectTransform::localScale() const { return transform().localScale(); }
void RectTransform::SetLocalScale(const Vector3& s) { transform().SetLocalScale(s); }

const RectTransform::LayoutLinks& RectTransform::Links() const {
  const std::uint64_t edits = gameObject().world().editCount();
  if (links_.valid && links_.edits == edits && links_.structure == g_structure) return links_;
  LayoutLinks l;
  if (auto* c = ExactComponent<Canvas>(gameObject()); c && c->enabled() && c->isRootCanvas()) l.ownRoot = c;
  // The parent's content rect: a root canvas's rect, else the first rect transform's, else its
  // parent's in turn.
  for (const Transform* p = transform().parent(); p; p = p->parent()) {
    Canvas* canvas = nullptr;
    const RectTransform* rt = nullptr;
    for (const auto& c : p->gameObject().components()) {
      const std::type_info& type = TypeOf(*c);
      if (!canvas && type == typeid(Canvas)) canvas = static_cast<Canvas*>(c.get());
      else if (!rt && type == typeid(RectTransform)) rt = static_cast<const RectTransform*>(c.get());
    }
    if (canvas && canvas->enabled() && canvas->isRootCanvas()) {
      l.parentCanvas = canvas;
      break;
    }
    if (rt) {
      l.parentRect = rt;
      break;
    }
  }
  l.edits = edits;
  l.structure = g_structure;
  l.valid = true;
  links_ = l;
  return links_;
}

Rect RectTransform::parentRect() const {
  const LayoutLinks& l = Links();
  if (l.parentCanvas) return l.parentCanvas->rect();
  if (l.parentRect) return l.parentRect->RectUnderParent();  // it is no root canvas, as just seen
  return {};
}

Rect RectTransform::rect() const {
  if (LayoutPassScope::Cached(rectStamp_)) return cachedRect_;
  if (Canvas* c = Links().ownRoot)
    cachedRect_ = c->renderMode() != RenderMode::WorldSpace ? c->rect() : Layout::Local(*this, sizeDelta_);
  else
    cachedRect_ = Layout::Local(*this, Layout::Size(*this, parentRect()));
  return cachedRect_;
}

Rect RectTransform::RectUnderParent() const {
  if (LayoutPassScope::Cached(rectStamp_)) return cachedRect_;
  cachedRect_ = Layout::Local(*this, Layout::Size(*this, parentRect()));
  return cachedRect_;
}

void RectTransform::SyncTransform() const {
  if (Canvas* c = Links().ownRoot) {
    c->PlaceRoot();
    return;
  }
  Transform& t = transform();
  Vector2 p = Layout::PivotPoint(*this, parentRect());
  const Vector3& cur = t.localPosition();
  if (cur.x != p.x || cur.y != p.y) t.SetLocalPosition(Vector3(p, cur.z));
}

namespace {
// Brings the chain from the root canvas down to `t` up to date.
void SyncChain(const Transform& t) {
  if (Transform* p = t.parent()) SyncChain(*p);
  if (auto* rt = ExactComponent<RectTransform>(t.gameObject()))
    rt->SyncTransform();
  else if (auto* c = ExactComponent<Canvas>(t.gameObject()); c && c->enabled() && c->isRootCanvas())
    c->PlaceRoot();
}
}  // namespace

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  SyncChain(transform());
  Rect r = rect();
  const Transform& t = transform();
  return {t.TransformPoint(Vector3(r.x, r.y, 0.f)), t.TransformPoint(Vector3(r.x, r.y + r.height, 0.f)),
          t.TransformPoint(Vector3(r.x + r.width, r.y + r.height, 0.f)),
          t.TransformPoint(Vector3(r.x + r.width, r.y, 0.f))};
}

Rect RectTransform::screenRect() const {
  auto corners = GetWorldCorners();
  Canvas* c = canvas();
  Vector2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const Vector3& w : corners) {
    Vector2 s = c ? c->WorldToScreenPoint(w) : Vector2(w);
    lo = glm::min(lo, s);
    hi = glm::max(hi, s);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vector2 RectTransform::screenCenter() const {
  SyncChain(transform());
  Rect r = rect();
  Vector3 w = transform().TransformPoint(Vector3(r.center(), 0.f));
  Canvas* c = canvas();
  return c ? c->WorldToScreenPoint(w) : Vector2(w);
}

Canvas* RectTransform::canvas() const {
  Canvas* found = nullptr;
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* c = ExactComponent<Canvas>(t->gameObject()); c && c->enabled()) found = c;
  return found;
}

}  // namespace engine::ui
