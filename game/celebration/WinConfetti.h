#pragma once
// The win's celebration, on an overlay canvas of its own (the object it sits on carries the Canvas,
// above the level canvas; nothing on it takes a press). On the level's won finish signal, at once:
//  - a burst over the whole screen: a flash ring opening from the stretcher and _count confetti
//    pieces shot out from the stretcher and from both lower corners, falling and fading over _seconds;
//  - _coins coins that pop out of the stretcher and then fly, one after another, to the money counter
//    (the object at _coinTarget, the win screen's earned amount): the first lands at the moment the
//    finish flow credits the money (FinishLevelHandler's delay on a win), the last within
//    _coinSpread seconds after, while the amount counts up;
//  - a short camera push: the main camera's field of view narrows by _push and eases back over
//    _pushSeconds.
// Everything is made once at start and only moved afterwards: no allocation while it plays, and no
// work at all in the frames before the win. Nothing happens on a loss.
#include "engine/content/FieldTable.h"
#include "engine/core/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "framework/di/InjectedMono.h"

#include <string>
#include <vector>

namespace Project::Scripts::Celebration {

class WinConfetti : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  // Starts the celebration now, around the stretcher's screen point (called on the win).
  void Burst();

  bool playing() const { return _playing; }
  // Seconds since the burst started.
  float elapsed() const { return _time; }
  // When the first coin reaches the counter and when the last does, in seconds after the burst.
  float firstCoinLands() const { return _arrive; }
  float lastCoinLands() const;

  // The pieces, for tests: screen centre of each visible confetti piece / coin (pixels).
  int confettiCount() const { return static_cast<int>(_confetti.size()); }
  int coinCount() const { return static_cast<int>(_coinPieces.size()); }
  bool confettiVisible(int i) const;
  bool coinVisible(int i) const;
  engine::Vector2 confettiScreen(int i) const;
  engine::Vector2 coinScreen(int i) const;
  // Where the coins fly to (pixels) and where they came from.
  engine::Vector2 coinTargetScreen() const;
  engine::Vector2 burstOriginScreen() const { return _originScreen; }

 protected:
  void OnSyncStart() override;
  void Update() override;

 private:
  struct Piece {
    engine::Ref<engine::GameObject> object;
    engine::Ref<engine::ui::RectTransform> rect;
    engine::Ref<engine::ui::Image> image;
    engine::Vector2 from{0.f};
    engine::Vector2 velocity{0.f};
    float spin = 0;
    engine::Color color{1, 1, 1, 1};
  };

  Piece MakePiece(const char* name, engine::ui::Sprite* sprite, engine::Vector2 size, engine::Color color);
  void Place(Piece& p, engine::Vector2 canvasPoint, float angle, float scale, float alpha);
  void Hide(Piece& p);
  engine::Vector2 ToCanvas(engine::Vector2 screen) const;
  engine::Vector2 ToScreen(engine::Vector2 canvas) const;
  engine::Vector2 CoinTargetCanvas() const;
  float CoinLaunch(int i) const;
  void Stop();

  int _count = 64;             // confetti pieces
  float _seconds = 1.8f;       // the confetti's flight; they fade in its last third
  int _coins = 8;              // coins flown to the counter
  float _coinSeconds = 0.45f;  // one coin's flight
  float _coinSpread = 0.45f;   // from the first coin landing to the last
  engine::Ref<engine::ui::Sprite> _coinSprite;
  engine::Ref<engine::ui::Sprite> _flashSprite;
  std::string _coinTarget = "/LevelCanvas/Finish/Win/View/Window/Earn/Amount";
  float _push = 0.12f;         // share of the field of view taken off at the push's peak
  float _pushSeconds = 0.7f;

  engine::Ref<engine::ui::RectTransform> _root;
  engine::Ref<engine::ui::RectTransform> _target;
  std::vector<Piece> _confetti;
  std::vector<Piece> _coinPieces;
  Piece _flash;
  bool _playing = false;
  float _time = 0;
  float _arrive = 1;  // the first coin's landing, from the finish flow's delay
  float _baseFov = 60;
  engine::Vector2 _originScreen{0.f};
  engine::Vector2 _origin{0.f};  // canvas units
};

}  // namespace Project::Scripts::Celebration
