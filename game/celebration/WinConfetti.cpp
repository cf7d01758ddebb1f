#include "game/celebration/WinConfetti.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TransformTweens.h"
#include "framework/signals/SignalBus.h"
#include "game/stretcher/Stretcher.h"
#include "game/system/LevelSignals.h"

#include <cmath>

namespace Project::Scripts::Celebration {

namespace {

// Bright card colours that read against sky, city and night alike.
constexpr float kColours[][3] = {{1, 0.8f, 0.15f}, {0.2f, 0.75f, 0.35f}, {0.95f, 0.25f, 0.3f}, {0.25f, 0.55f, 1}, {1, 1, 1}};

}  // namespace

const engine::content::FieldTable& WinConfetti::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<WinConfetti>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(WinConfetti, _count),
                                   HELI_FIELD(WinConfetti, _radius),
                                   HELI_FIELD(WinConfetti, _seconds),
                               });
  return table;
}

void WinConfetti::OnSyncStart() {
  if (!SignalBus) return;
  SignalBus->Sub<FinishSignal>(this, [this](FinishSignal s) {
    if (!s.IsWin) return;
    auto* stretcher = gameObject().world().FindObjectOfType<Stretcher::Stretcher>();
    Burst(stretcher ? stretcher->transform() : transform());
  });
}

void WinConfetti::Burst(engine::Transform& around) {
  if (_count <= 0 || !(_seconds > 0)) return;
  // The burst rides with the load, which climbs on in the final flight.
  engine::GameObject& burst = engine::GameObject::Create("Confetti", &around);
  burst.transform().SetLocalPosition(engine::Vector3(0.f, 0.6f, 0.f));
  // Directions spread evenly over a sphere (a golden-angle spiral): the same burst every time, and
  // no draw from the game's random generator, which the level's pushes use.
  const float golden = 2.39996323f;
  for (int i = 0; i < _count; ++i) {
    const float y = 1.f - 2.f * (static_cast<float>(i) + 0.5f) / static_cast<float>(_count);
    const float r = std::sqrt(std::max(0.f, 1.f - y * y));
    const float a = golden * static_cast<float>(i);
    const engine::Vector3 dir(r * std::cos(a), 0.5f + 0.5f * std::abs(y), r * std::sin(a));
    engine::GameObject& card = engine::GameObject::Create("Card", &burst.transform());
    card.transform().SetLocalScale(engine::Vector3(0.22f, 0.02f, 0.14f));
    card.AddComponent<engine::MeshFilter>().SetMesh(engine::PrimitiveType::Cube);
    const float* c = kColours[i % std::size(kColours)];
    auto& renderer = card.AddComponent<engine::MeshRenderer>();
    renderer.material().SetColor(engine::Color(c[0], c[1], c[2], 1.f));
    renderer.SetCastShadows(false);
    const float reach = _radius * (0.6f + 0.4f * static_cast<float>((i * 7) % 5) / 4.f);
    engine::tween::MoveLocal(card.transform(), dir * reach, _seconds).SetEase(engine::Ease::OutCubic);
    engine::tween::Rotate(card.transform(), engine::Vector3(720.f + 90.f * (i % 4), 360.f, 540.f), _seconds,
                          engine::RotateMode::Full)
        .SetEase(engine::Ease::Linear);
    engine::tween::Scale(card.transform(), 0.f, _seconds / 3.f).SetDelay(_seconds * 2.f / 3.f);
  }
  // A tween of the burst's own (unchanged) scale times its end, when the cards go.
  engine::Ref<engine::GameObject> done(&burst);
  engine::tween::Scale(burst.transform(), 1.f, _seconds).OnComplete(engine::Ref<engine::Object>(&burst), [done] {
    if (done) engine::Destroy(*done);
  });
}

}  // namespace Project::Scripts::Celebration
