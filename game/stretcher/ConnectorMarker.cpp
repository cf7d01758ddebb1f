/*
 * Shows a connector's state by recolouring, scaling and shaking its ring and by showing a halo
 * disc. OnSyncStart records the ring's rest pose, gathers the rope heads and makes a halo if none
 * is assigned. LateUpdate then works out the look afresh each frame from the connector, the heads
 * and the miss timer, and applies it to both objects. FlashMiss only sets that timer, so its
 * effect appears at the next LateUpdate.
 */
#include "game/stretcher/ConnectorMarker.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/MeshFilter.h"
#include "game/rope/Connector.h"
#include "game/rope/RopeHead.h"
#include "game/system/SystemConfigs.h"

#include <cmath>

namespace Project::Scripts::Stretcher {

namespace {
constexpr float kTau = 6.2831853f;
const engine::Color kFree{0.15f, 0.95f, 0.35f, 1.f};
const engine::Color kLit{1.f, 0.92f, 0.1f, 1.f};
const engine::Color kTaken{0.3f, 0.33f, 0.38f, 1.f};
const engine::Color kMissed{1.f, 0.15f, 0.12f, 1.f};

// Does nothing for a null object or one without a renderer, and writes the colour only when it
// differs.
void Tint(engine::GameObject* go, const engine::Color& c) {
  if (!go) return;
  if (auto* r = go->GetComponent<engine::MeshRenderer>()) {
    engine::Material& m = r->material();
    if (m.color() != c) m.SetColor(c);
  }
}
}  // namespace

const engine::content::FieldTable& ConnectorMarker::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<ConnectorMarker>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(ConnectorMarker, _ring),
                                   HELI_FIELD(ConnectorMarker, _halo),
                               });
  return table;
}

void ConnectorMarker::OnSyncStart() {
  _connector = engine::Ref<Connector>(gameObject().GetComponent<Connector>());
  _heads.clear();
  // The list is filled once, so a head has to exist by now to light this marker.
  for (Rope::RopeHead* h : engine::World::current().FindObjectsOfType<Rope::RopeHead>(true)) _heads.emplace_back(h);
  if (_ring) {
    _ringScale = _ring->transform().localScale();
    _ringPosition = _ring->transform().localPosition();
  }
  if (!_halo) {
    // A flat disc facing the camera (which looks along the ground's x axis), behind the ring.
    engine::GameObject& halo = engine::World::current().CreateGameObject("Halo", &transform());
    halo.transform().SetLocalPosition(engine::Vector3(-0.05f, 0.f, 0.f));
    // The quarter turn lays the cylinder's y axis along x, and the tiny y scale flattens it into a
    // disc.
    halo.transform().SetLocalEulerAngles(engine::Vector3(0.f, 0.f, 90.f));
    halo.transform().SetLocalScale(engine::Vector3(1.f, 0.005f, 1.f));
    halo.AddComponent<engine::MeshFilter>().SetMesh(engine::PrimitiveType::Cylinder);
    auto& r = halo.AddComponent<engine::MeshRenderer>();
    r.SetCastShadows(false);
    r.SetReceiveShadows(false);
    engine::Material& m = r.material();
    m.SetRenderMode(engine::RenderMode::Fade);
    m.SetColor(engine::Color(1.f, 0.92f, 0.1f, 0.35f));
    _halo = engine::Ref<engine::GameObject>(&halo);
  }
  _halo->SetActive(false);
  _started = true;
}

// A second miss during the flash restarts the full time.
void ConnectorMarker::FlashMiss() { _missUntil = engine::Time::time() + kMissSeconds; }

void ConnectorMarker::LateUpdate() {
  if (!_started || !_connector) return;
  Connector* self = _connector.get();
  const float now = engine::Time::time();
  bool lit = false;
  // A taken connector cannot light up, even with a dragged head over it.
  if (self->IsFree())
    for (const auto& ref : _heads)
      if (Rope::RopeHead* h = ref.get(); h && h->IsDragged() && h->FrameDropTarget() == self) {
        lit = true;
        break;
      }
  // Lit wins over Missed, and Missed over the resting looks. A miss at time 10 shows until 10.45
  // unless a head lights the marker sooner.
  _look = lit ? Look::Lit : (now < _missUntil ? Look::Missed : (self->IsFree() ? Look::Free : Look::Taken));

  if (engine::GameObject* ring = _ring.get()) {
    float grow = 1.f;
    engine::Vector3 shake(0.f);
    switch (_look) {
      // The sine is shifted into 0 to 1, so the ring swells from 1 to 1.22 and never shrinks below
      // its rest size.
      case Look::Free: grow = 1.f + 0.22f * (0.5f + 0.5f * std::sin(now * kTau * kPulseHz)); break;
      case Look::Lit: grow = 1.6f; break;
      case Look::Taken: grow = 0.9f; break;
      case Look::Missed:
        grow = 1.3f;
        // At 14 cycles a second the ring shakes about six times within one flash.
        shake.z = 0.08f * std::sin(now * kTau * 14.f);
        break;
    }
    // Scaling from the stored rest size keeps growth from compounding; y stays as it was.
    ring->transform().SetLocalScale(engine::Vector3(_ringScale.x * grow, _ringScale.y, _ringScale.z * grow));
    // The shake is zero in the other looks, which puts the ring back in place.
    ring->transform().SetLocalPosition(_ringPosition + shake);
    Tint(ring, _look == Look::Free ? kFree : _look == Look::Lit ? kLit : _look == Look::Missed ? kMissed : kTaken);
  }
  if (engine::GameObject* halo = _halo.get()) {
    if (halo->activeSelf() != lit) halo->SetActive(lit);
    if (lit) {
      // The disc's diameter is the snap radius twice over, in world units whatever the parents' scale.
      const float radius = System::GeneralOf(*this).SnapRadius;
      const engine::Vector3 parent = gameObject().transform().lossyScale();
      // Dividing by the parent's scale cancels it: radius 1.5 under a scale of 0.5 gives s = 6,
      // which is 3 units wide in the world. The lower bound avoids dividing by zero.
      const float s = 2.f * radius / std::max(1e-4f, std::abs(parent.z));
      const engine::Vector3 cur = halo->transform().localScale();
      halo->transform().SetLocalScale(engine::Vector3(s, cur.y, s));
    }
  }
}

}  // namespace Project::Scripts::Stretcher
