#include "game/celebration/WinConfetti.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "framework/signals/SignalBus.h"
#include "framework/ui/FinishLevelHandler.h"
#include "game/stretcher/Stretcher.h"
#include "game/system/LevelSignals.h"

#include <algorithm>
#include <cmath>

namespace Project::Scripts::Celebration {

namespace {

// Bright confetti colours that read against sky, city and night alike.
constexpr engine::Color kColours[] = {{1, 0.82f, 0.15f}, {0.2f, 0.8f, 0.4f}, {0.98f, 0.3f, 0.35f},
                                      {0.3f, 0.6f, 1}, {1, 1, 1}, {1, 0.55f, 0.1f}};
constexpr float kGravity = -2000.f;  // canvas units per second², on a 1080-wide canvas
constexpr float kPopSeconds = 0.22f;
constexpr float kFlashSeconds = 0.5f;
constexpr float kGolden = 2.39996323f;

float Clamp01(float x) { return std::clamp(x, 0.f, 1.f); }
float EaseOut(float u) { return 1.f - (1.f - u) * (1.f - u); }
float Smooth(float u) { return u * u * (3.f - 2.f * u); }

}  // namespace

const engine::content::FieldTable& WinConfetti::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<WinConfetti>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(WinConfetti, _count),
                                   HELI_FIELD(WinConfetti, _seconds),
                                   HELI_FIELD(WinConfetti, _coins),
                                   HELI_FIELD(WinConfetti, _coinSeconds),
                                   HELI_FIELD(WinConfetti, _coinSpread),
                                   HELI_FIELD(WinConfetti, _coinSprite),
                                   HELI_FIELD(WinConfetti, _flashSprite),
                                   HELI_FIELD(WinConfetti, _coinTarget),
                                   HELI_FIELD(WinConfetti, _push),
                                   HELI_FIELD(WinConfetti, _pushSeconds),
                               });
  return table;
}

WinConfetti::Piece WinConfetti::MakePiece(const char* name, engine::ui::Sprite* sprite, engine::Vector2 size,
                                          engine::Color color) {
  Piece p;
  engine::GameObject& go = engine::GameObject::Create(name, &transform());
  auto& rect = go.AddComponent<engine::ui::RectTransform>();
  rect.SetAnchorMin({0.f, 0.f});
  rect.SetAnchorMax({0.f, 0.f});
  rect.SetPivot({0.5f, 0.5f});
  rect.SetSizeDelta(size);
  auto& image = go.AddComponent<engine::ui::Image>();
  if (sprite) {
    image.SetSprite(sprite);
    image.SetPreserveAspect(true);
  }
  image.SetColor(color);
  image.SetRaycastTarget(false);
  go.SetActive(false);
  p.object = engine::Ref<engine::GameObject>(&go);
  p.rect = engine::Ref<engine::ui::RectTransform>(&rect);
  p.image = engine::Ref<engine::ui::Image>(&image);
  p.color = color;
  return p;
}

void WinConfetti::OnSyncStart() {
  _root = engine::Ref<engine::ui::RectTransform>(GetComponent<engine::ui::RectTransform>());
  const int count = std::clamp(_count, 0, 512);
  const int coins = std::clamp(_coins, 0, 64);
  _confetti.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const bool wide = i % 3 != 0;
    _confetti.push_back(MakePiece("Confetti", nullptr, wide ? engine::Vector2(34.f, 18.f) : engine::Vector2(22.f, 22.f),
                                  kColours[i % std::size(kColours)]));
  }
  _coinPieces.reserve(static_cast<std::size_t>(coins));
  for (int i = 0; i < coins; ++i)
    _coinPieces.push_back(MakePiece("Coin", _coinSprite.get(), {110.f, 110.f}, engine::Color(1, 0.8f, 0.18f, 1)));
  _flash = MakePiece("Flash", _flashSprite.get(), {100.f, 100.f}, engine::Color(1, 0.97f, 0.8f, 0.9f));
  if (!SignalBus) return;
  SignalBus->Sub<FinishSignal>(this, [this](FinishSignal s) {
    if (s.IsWin) Burst();
  });
}

engine::Vector2 WinConfetti::ToCanvas(engine::Vector2 screen) const {
  const engine::ui::RectTransform* root = _root.get();
  if (!root) return screen;
  const engine::ui::Rect sr = root->screenRect(), r = root->rect();
  if (!(sr.width > 0.f) || !(sr.height > 0.f)) return screen;
  return {(screen.x - sr.x) * r.width / sr.width, (screen.y - sr.y) * r.height / sr.height};
}

engine::Vector2 WinConfetti::ToScreen(engine::Vector2 canvas) const {
  const engine::ui::RectTransform* root = _root.get();
  if (!root) return canvas;
  const engine::ui::Rect sr = root->screenRect(), r = root->rect();
  if (!(r.width > 0.f) || !(r.height > 0.f)) return canvas;
  return {sr.x + canvas.x * sr.width / r.width, sr.y + canvas.y * sr.height / r.height};
}

engine::Vector2 WinConfetti::CoinTargetCanvas() const {
  if (const engine::ui::RectTransform* rect = _target.get()) return ToCanvas(rect->screenCenter());
  // No counter found: the top left corner, where the money display sits.
  const engine::ui::RectTransform* root = _root.get();
  const float h = root ? root->rect().height : 1920.f;
  return {110.f, h - 115.f};
}

engine::Vector2 WinConfetti::coinTargetScreen() const { return ToScreen(CoinTargetCanvas()); }

float WinConfetti::CoinLaunch(int i) const {
  const int n = static_cast<int>(_coinPieces.size());
  const float share = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.f;
  return _arrive + _coinSpread * share - _coinSeconds;
}

float WinConfetti::lastCoinLands() const { return _coinPieces.empty() ? _arrive : CoinLaunch(coinCount() - 1) + _coinSeconds; }

void WinConfetti::Burst() {
  if (_playing) return;
  const engine::ui::RectTransform* root = _root.get();
  if (!root) return;
  _playing = true;
  _time = 0;
  const engine::ui::Rect r = root->rect();
  _originScreen = ToScreen({r.width * 0.5f, r.height * 0.5f});
  if (const auto* stretcher = gameObject().world().FindObjectOfType<Stretcher::Stretcher>())
    if (const engine::Camera* cam = engine::Camera::main()) {
      const engine::Vector3 s = cam->WorldToScreenPoint(stretcher->transform().position());
      if (s.z > 0.f && std::isfinite(s.x) && std::isfinite(s.y)) _originScreen = {s.x, s.y};
    }
  _origin = ToCanvas(_originScreen);
  _origin.x = std::clamp(_origin.x, 0.f, r.width);
  _origin.y = std::clamp(_origin.y, 0.f, r.height);
  // The first coin lands when the finish flow credits the money; coins need a moment to pop out first.
  _arrive = 1.f;
  if (const auto* finish = gameObject().world().FindObjectOfType<Template::Scripts::UI::WinLose::FinishLevelHandler>())
    _arrive = finish->delayOnWin();
  _arrive = std::max(_arrive, kPopSeconds + _coinSeconds);
  if (engine::Camera* cam = engine::Camera::main()) _baseFov = cam->fieldOfView();
  _target = {};
  if (!_coinTarget.empty())
    if (engine::GameObject* go = gameObject().world().activeScene().FindByPath(_coinTarget))
      _target = engine::Ref<engine::ui::RectTransform>(go->GetComponent<engine::ui::RectTransform>());

  // Confetti: a third from the stretcher all around, a third from each lower corner up and inward.
  const int n = confettiCount();
  for (int i = 0; i < n; ++i) {
    Piece& p = _confetti[static_cast<std::size_t>(i)];
    const float jitter = static_cast<float>((i * 7) % 11) / 10.f;  // 0..1, the same every time
    const int group = i % 3;
    if (group == 0) {
      const float a = kGolden * static_cast<float>(i);
      const float speed = 1100.f + 1200.f * jitter;
      p.from = _origin;
      p.velocity = {std::cos(a) * speed, std::sin(a) * speed + 500.f};
    } else {
      const bool left = group == 1;
      const float a = (58.f + 24.f * jitter) * 3.14159265f / 180.f;
      const float speed = 2800.f + 800.f * static_cast<float>((i * 5) % 7) / 6.f;
      p.from = {left ? 0.f : r.width, 0.f};
      p.velocity = {(left ? 1.f : -1.f) * std::cos(a) * speed, std::sin(a) * speed};
    }
    p.spin = (i % 2 ? 1.f : -1.f) * (360.f + 540.f * jitter);
  }
  // Coins pop out of the stretcher to a small ring around it before they fly.
  const int m = coinCount();
  for (int i = 0; i < m; ++i) {
    Piece& c = _coinPieces[static_cast<std::size_t>(i)];
    const float a = kGolden * static_cast<float>(i) + 0.6f;
    c.from = _origin;
    c.velocity = {std::cos(a) * 150.f, std::sin(a) * 110.f + 90.f};  // the pop's offset, not a speed
  }
  Update();
}

void WinConfetti::Place(Piece& p, engine::Vector2 canvasPoint, float angle, float scale, float alpha) {
  if (engine::GameObject* go = p.object.get(); go && !go->activeSelf()) go->SetActive(true);
  if (engine::ui::RectTransform* rect = p.rect.get()) {
    rect->SetAnchoredPosition(canvasPoint);
    rect->SetLocalRotation(engine::math::Euler(0.f, 0.f, angle));
    rect->SetLocalScale(engine::Vector3(scale, scale, 1.f));
  }
  if (engine::ui::Image* image = p.image.get()) {
    engine::Color c = p.color;
    c.a *= alpha;
    image->SetColor(c);
  }
}

void WinConfetti::Hide(Piece& p) {
  if (engine::GameObject* go = p.object.get(); go && go->activeSelf()) go->SetActive(false);
}

void WinConfetti::Stop() {
  for (Piece& p : _confetti) Hide(p);
  for (Piece& c : _coinPieces) Hide(c);
  Hide(_flash);
  if (engine::Camera* cam = engine::Camera::main()) cam->SetFieldOfView(_baseFov);
  _playing = false;
}

void WinConfetti::Update() {
  if (!_playing) return;
  const float t = _time;
  bool busy = false;

  // The flash ring opens over the screen and fades.
  if (t < kFlashSeconds && _flashSprite) {
    const float u = t / kFlashSeconds;
    Place(_flash, _origin, 0.f, 1.f + 30.f * EaseOut(u), 0.9f * (1.f - u));
    busy = true;
  } else {
    Hide(_flash);
  }

  // Confetti flies under gravity, spinning, and fades in the last third.
  if (t < _seconds) {
    const float fade = Clamp01((_seconds - t) / (_seconds / 3.f));
    for (Piece& p : _confetti) {
      const engine::Vector2 at(p.from.x + p.velocity.x * t, p.from.y + p.velocity.y * t + 0.5f * kGravity * t * t);
      Place(p, at, p.spin * t, 1.f, fade);
    }
    busy = true;
  } else {
    for (Piece& p : _confetti) Hide(p);
  }

  // Coins: pop out, wait, fly along a curve to the counter and vanish into it.
  const engine::Vector2 target = CoinTargetCanvas();
  const int m = coinCount();
  for (int i = 0; i < m; ++i) {
    Piece& c = _coinPieces[static_cast<std::size_t>(i)];
    const float launch = CoinLaunch(i);
    const engine::Vector2 popped = c.from + c.velocity;
    if (t < launch) {
      const float u = EaseOut(Clamp01(t / kPopSeconds));
      Place(c, c.from + c.velocity * u, 0.f, 0.4f + 0.6f * u, 1.f);
      busy = true;
    } else if (t < launch + _coinSeconds) {
      const float u = Smooth(Clamp01((t - launch) / _coinSeconds));
      const engine::Vector2 control((popped.x + target.x) * 0.5f + 160.f, std::max(popped.y, target.y) + 260.f);
      const float v = 1.f - u;
      const engine::Vector2 at = popped * (v * v) + control * (2.f * u * v) + target * (u * u);
      Place(c, at, 0.f, 1.f - 0.35f * u, 1.f);
      busy = true;
    } else {
      Hide(c);
    }
  }

  // The camera push: in quickly, back slowly.
  if (engine::Camera* cam = engine::Camera::main()) {
    if (t < _pushSeconds && _push > 0.f) {
      const float in = 0.18f * _pushSeconds;
      const float e = t < in ? EaseOut(t / in) : 1.f - Smooth(Clamp01((t - in) / (_pushSeconds - in)));
      cam->SetFieldOfView(_baseFov * (1.f - _push * e));
      busy = true;
    } else {
      cam->SetFieldOfView(_baseFov);
    }
  }

  if (!busy) {
    Stop();
    return;
  }
  _time += engine::Time::deltaTime();
}

bool WinConfetti::confettiVisible(int i) const {
  const engine::GameObject* go = _confetti.at(static_cast<std::size_t>(i)).object.get();
  return go && go->activeInHierarchy();
}

bool WinConfetti::coinVisible(int i) const {
  const engine::GameObject* go = _coinPieces.at(static_cast<std::size_t>(i)).object.get();
  return go && go->activeInHierarchy();
}

engine::Vector2 WinConfetti::confettiScreen(int i) const {
  const engine::ui::RectTransform* rect = _confetti.at(static_cast<std::size_t>(i)).rect.get();
  return rect ? rect->screenCenter() : engine::Vector2(0.f);
}

engine::Vector2 WinConfetti::coinScreen(int i) const {
  const engine::ui::RectTransform* rect = _coinPieces.at(static_cast<std::size_t>(i)).rect.get();
  return rect ? rect->screenCenter() : engine::Vector2(0.f);
}

}  // namespace Project::Scripts::Celebration
