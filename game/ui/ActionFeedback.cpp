/*
 * Polls the stretcher and listens to two signals to drive a balance marker, gust puffs and
 * blinking rope heads. OnSyncStart gathers the scene's objects once and builds the puffs and the
 * marker. The first fly signal sets _flying, hides the marker and saves the loose heads.
 * LateUpdate does the animating from two start times, _puffStart and _blinkStart, where a negative
 * value means nothing is running.
 */
#include "game/ui/ActionFeedback.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "framework/ads/HapticHandler.h"
#include "framework/signals/SignalBus.h"
#include "game/levels/LevelInfo.h"
#include "game/rope/RopeHead.h"
#include "game/stretcher/CharacterHandler.h"
#include "game/stretcher/Stretcher.h"
#include "game/system/LevelSignals.h"
#include "game/system/SystemConfigs.h"
#include "game/ui/OnClickFlyButton.h"

#include <algorithm>
#include <cmath>

namespace Project::Scripts::Ui {

namespace {
const engine::Color kBlinkColor{1.f, 0.12f, 0.1f, 1.f};
}

const engine::content::FieldTable& ActionFeedback::Fields() {
  static const auto table = engine::content::FieldTable::Of<ActionFeedback>(&InjectedMono::Fields(), {});
  return table;
}

// The time window decides, not the list: _blinks keeps its entries after the blink ends.
int ActionFeedback::blinking() const {
  return _blinkStart >= 0.f && engine::Time::time() < _blinkStart + kBlinkSeconds ? static_cast<int>(_blinks.size()) : 0;
}

void ActionFeedback::OnSyncStart() {
  engine::World& world = engine::World::current();
  _stretcher = engine::Ref<Stretcher::Stretcher>(world.FindObjectOfType<Stretcher::Stretcher>());
  for (Rope::RopeHead* h : world.FindObjectsOfType<Rope::RopeHead>(true)) _heads.emplace_back(h);
  for (int i = 0; i < kPuffs; ++i) {
    engine::GameObject& go = world.CreateGameObject("GustPuff");
    go.AddComponent<engine::MeshFilter>().SetMesh(engine::PrimitiveType::Sphere);
    auto& r = go.AddComponent<engine::MeshRenderer>();
    r.SetCastShadows(false);
    r.SetReceiveShadows(false);
    r.material().SetRenderMode(engine::RenderMode::Fade);
    r.material().SetColor(engine::Color(0.95f, 0.97f, 1.f, 0.f));
    go.SetActive(false);
    _puffs[static_cast<std::size_t>(i)] = engine::Ref<engine::GameObject>(&go);
  }
  // The carried bodies are collected once, so one created later does not count toward the balance
  // point. Cargo without a Rigidbody adds nothing.
  for (General::CharacterHandler* c : world.FindObjectsOfType<General::CharacterHandler>())
    for (engine::Rigidbody* b : c->gameObject().GetComponentsInChildren<engine::Rigidbody>()) _load.emplace_back(b);
  for (Levels::Cargo* c : world.FindObjectsOfType<Levels::Cargo>())
    if (auto* b = c->gameObject().GetComponent<engine::Rigidbody>()) _load.emplace_back(b);
  MakeBalanceMarker();
  // Without a bus the puffs and the marker still work, but _flying stays false, so the marker
  // keeps following the load.
  if (!SignalBus) return;
  SignalBus->Sub<OnClickFlyButton>(this, [this](OnClickFlyButton) {
    // Releases and later presses send the same signal. Letting them through would save the heads
    // again, perhaps while red, and red would then be restored as their own colour.
    if (_flying) return;
    _flying = true;
    if (_marker) _marker->SetActive(false);
    // The heads left free blink, so the player sees what will go wrong.
    for (const auto& ref : _heads) {
      Rope::RopeHead* h = ref.get();
      if (!h || h->IsAttached()) continue;
      engine::Transform* model = h->transform().Find("Model");
      engine::GameObject* go = model ? &model->gameObject() : &h->gameObject();
      auto* r = go->GetComponent<engine::MeshRenderer>();
      if (!r) continue;
      // The colour is saved before LateUpdate first paints the head, so it is the one to return
      // to.
      _blinks.push_back(Blink{engine::Ref<engine::GameObject>(go), r->material().color()});
    }
    if (!_blinks.empty()) _blinkStart = engine::Time::time();
  });
  SignalBus->Sub<FinishSignal>(this, [](FinishSignal s) {
    if (!s.IsWin) HapticHandler::SmallHaptic();  // a loss is felt as well as seen
  });
}

void ActionFeedback::MakeBalanceMarker() {
  if (!_stretcher) return;
  engine::World& world = engine::World::current();
  engine::GameObject& marker = world.CreateGameObject("BalanceMarker");
  auto part = [&](const char* name, engine::Vector3 at, engine::Vector3 euler, engine::Vector3 scale, engine::Color color) {
    engine::GameObject& go = world.CreateGameObject(name, &marker.transform());
    go.transform().SetLocalPosition(at);
    go.transform().SetLocalEulerAngles(euler);
    go.transform().SetLocalScale(scale);
    go.AddComponent<engine::MeshFilter>().SetMesh(engine::PrimitiveType::Cube);
    auto& r = go.AddComponent<engine::MeshRenderer>();
    r.SetCastShadows(false);
    r.material().SetColor(color);
  };
  // The pin is 0.6 tall and centred at -0.3, so its top meets the marker's origin. The diamond is
  // a 0.2 square turned 45 degrees, reaching about 0.14 either side of 0.08, so it overlaps the
  // pin's top.
  part("Pin", engine::Vector3(0, -0.3f, 0), engine::Vector3(0.f), engine::Vector3(0.035f, 0.6f, 0.035f),
       engine::Color(0.1f, 0.1f, 0.12f, 1.f));
  part("Diamond", engine::Vector3(0, 0.08f, 0), engine::Vector3(45.f, 0, 0), engine::Vector3(0.06f, 0.2f, 0.2f),
       engine::Color(1.f, 0.86f, 0.1f, 1.f));
  _marker = engine::Ref<engine::GameObject>(&marker);
}

// Mass-weighted mean of the positions. With a stretcher of mass 2 at x = 0 and one body of mass 1
// at x = 3, the sum is 3 and the mass 3, giving x = 1. A total mass of zero falls back to the
// stretcher's position, and no stretcher gives the origin.
engine::Vector3 ActionFeedback::BalancePoint() const {
  const Stretcher::Stretcher* st = _stretcher.get();
  if (!st) return engine::Vector3(0.f);
  // The stretcher at the mass it flies with.
  const float stretcherMass = std::max(System::GeneralOf(*this).RigidbodyMass, 0.f);
  engine::Vector3 sum = st->transform().position() * stretcherMass;
  float mass = stretcherMass;
  for (const auto& ref : _load)
    if (const engine::Rigidbody* b = ref.get()) {
      sum += b->transform().position() * b->mass();
      mass += b->mass();
    }
  return mass > 0.f ? sum / mass : st->transform().position();
}

void ActionFeedback::Puff() {
  Stretcher::Stretcher* st = _stretcher.get();
  if (!st) return;
  const engine::Vector3 push = st->push();
  const float length = std::sqrt(push.x * push.x + push.y * push.y + push.z * push.z);
  // A push too short to normalise would divide by almost zero, so +Z stands in for its direction.
  const engine::Vector3 dir = length > 1e-5f ? push / length : engine::Vector3(0, 0, 1);
  // Starting 1.6 against the push puts the puffs on the side the gust comes from; they then drift
  // along it.
  const engine::Vector3 from = st->transform().position() - dir * 1.6f + engine::Vector3(0, 0.4f, 0);
  for (int i = 0; i < kPuffs; ++i) {
    engine::GameObject* go = _puffs[static_cast<std::size_t>(i)].get();
    if (!go) continue;
    // Centres the row on zero: five puffs get -2, -1, 0, 1, 2, so their heights run from -0.5 to
    // +0.5 around the start point. Drift speeds along the push run from 1.8 to 2.6, which pulls
    // the row apart.
    const float spread = static_cast<float>(i) - 0.5f * static_cast<float>(kPuffs - 1);
    go->transform().SetPosition(from + engine::Vector3(0, 0.25f * spread, 0.15f * spread));
    _puffDrift[static_cast<std::size_t>(i)] = dir * (1.8f + 0.2f * static_cast<float>(i)) + engine::Vector3(0, 0.1f * spread, 0);
    go->SetActive(true);
  }
  _puffStart = engine::Time::time();
}

void ActionFeedback::LateUpdate() {
  const float now = engine::Time::time();
  if (!_flying && _marker && _stretcher) {
    const engine::Vector3 p = BalancePoint();
    const float top = _stretcher->transform().position().y + 1.15f;
    // Only x and z follow the balance point; the height stays 1.15 above the stretcher. A
    // non-finite result leaves the marker where it was.
    if (std::isfinite(p.x) && std::isfinite(p.z)) _marker->transform().SetPosition(engine::Vector3(p.x, top, p.z));
  }
  if (Stretcher::Stretcher* st = _stretcher.get()) {
    const float remaining = st->pushRemaining();
    // A gust is recognised by the remaining push rising between two frames: 0.02 to 0.5 counts,
    // 0.5 to 0.48 does not. The small margin ignores rounding noise. _lastPush must be stored on
    // falling frames too, or the next rise would be measured against an old peak.
    if (remaining > _lastPush + 1e-4f) {
      ++_gusts;
      HapticHandler::SmallHaptic();
      Puff();
    }
    _lastPush = remaining;
  }
  if (_puffStart >= 0.f) {
    // Share of the puff's life. Halfway, at 0.3 s, t is 0.5, so the size is 0.55 and the alpha
    // 0.275.
    const float t = (now - _puffStart) / kPuffSeconds;
    const float dt = engine::Time::deltaTime();
    for (int i = 0; i < kPuffs; ++i) {
      engine::GameObject* go = _puffs[static_cast<std::size_t>(i)].get();
      if (!go) continue;
      if (t >= 1.f) {
        go->SetActive(false);
        continue;
      }
      go->transform().SetPosition(go->transform().position() + _puffDrift[static_cast<std::size_t>(i)] * dt);
      const float size = 0.25f + 0.6f * t;
      go->transform().SetLocalScale(engine::Vector3(size));
      if (auto* r = go->GetComponent<engine::MeshRenderer>())
        r->material().SetColor(engine::Color(0.95f, 0.97f, 1.f, 0.55f * (1.f - t)));
    }
    if (t >= 1.f) _puffStart = -1.f;
  }
  if (_blinkStart >= 0.f) {
    const float t = now - _blinkStart;
    const bool done = t >= kBlinkSeconds;
    // Red fills the first half of each 0.3 s period, giving four flashes in 1.2 s. On the frame
    // that ends the blink red is false, so the loop below restores each saved colour before
    // _blinkStart is cleared.
    const bool red = !done && std::fmod(t, 0.3f) < 0.15f;
    for (const Blink& b : _blinks)
      if (engine::GameObject* go = b.model.get())
        if (auto* r = go->GetComponent<engine::MeshRenderer>()) r->material().SetColor(red ? kBlinkColor : b.color);
    if (done) _blinkStart = -1.f;
  }
}

}  // namespace Project::Scripts::Ui
