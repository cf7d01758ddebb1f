#include "game/bot/AutoplayBot.h"

#include "engine/content/ContentError.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "framework/ui/StartMenu.h"
#include "game/levels/LevelInfo.h"
#include "game/rope/Connector.h"
#include "game/rope/RopeHandler.h"
#include "game/rope/RopeHead.h"
#include "game/system/LevelHelper.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Project::Scripts::Bot {

namespace {

// A head counts as over its connector within this distance on the ground plane.
constexpr float kOverConnector = 0.05f;
// Frames the finger rests over the connector before lifting: the head's trigger contact with the
// connector is seen in the next physics steps.
constexpr int kHoverFrames = 3;
constexpr double kHoverSeconds = 0.5;
constexpr double kLiftSeconds = 0.1;
// How long, and for how many frames at least, the camera (and the finish screen's button) must hold
// still before the bot acts; still is slower than these speeds (world units and degrees a second,
// pixels a second), so the test means the same at any frame rate.
constexpr double kStillSeconds = 1.0 / 6.0;
constexpr int kStillFrames = 3;
constexpr float kStillSpeed = 6e-3f, kStillTurn = 6e-2f, kStillPixels = 30.f;
// Tries per rope before the bot gives up on the level.
constexpr int kTries = 4;
// Seconds the ropes get to tighten after the last attach before the fly button is held.
constexpr double kTightenSeconds = 1.5;

float GroundDistance(const engine::Vector3& a, const engine::Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

bool Near(const engine::Vector3& a, const engine::Vector3& b, float eps) {
  return std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps && std::abs(a.z - b.z) <= eps;
}

// The head follows a finger: picked up and not (yet) dropped on a connector.
bool Dragged(const Rope::RopeHead& head) {
  const Rope::RopeHandler* handler = head.ropeHandler();
  return handler && handler->State() == Rope::RopeState::Move && !head.IsAttached();
}

}  // namespace

void AutoplayBot::Feed(engine::App& app, engine::InputEvent::Kind kind, const engine::Vector2& at) {
  engine::InputEvent e;
  e.kind = kind;
  e.position = at;
  app.Feed(e);
  pointer_ = at;
}

void AutoplayBot::Down(engine::App& app, const engine::Vector2& at) { Feed(app, engine::InputEvent::Down, at); }
void AutoplayBot::MoveTo(engine::App& app, const engine::Vector2& at) { Feed(app, engine::InputEvent::Move, at); }
void AutoplayBot::Up(engine::App& app, const engine::Vector2& at) { Feed(app, engine::InputEvent::Up, at); }

void AutoplayBot::Enter(Phase phase, double now) {
  phase_ = phase;
  phaseStart_ = now;
}

void AutoplayBot::GiveUp(const std::string& why) {
  failure_ = why;
  exitCode_ = 3;
  phase_ = Phase::Done;
  engine::log::error("autoplay: gave up on {}: {}", scenePath_.empty() ? std::string("the scene") : scenePath_, why);
}

void AutoplayBot::NextPick(double now) {
  ++pick_;
  tries_ = 0;
  step_ = DragStep::Pick;
  stepStart_ = now;
  if (pick_ >= plan_.size()) Enter(Phase::Tighten, now);
}

void AutoplayBot::BeforeFrame(engine::App& app) {
  if (phase_ == Phase::Done) return;
  const double now = app.world().time().unscaledTime;
  if (pendingUp_) {  // the second half of a tap
    Up(app, *pendingUp_);
    pendingUp_.reset();
    return;
  }
  const bool playing = phase_ != Phase::FindLevel && phase_ != Phase::AwaitNextScene;
  if (playing && !playedLevel_) {
    GiveUp("the level was unloaded before it ended");
    return;
  }
  if (playing && phase_ != Phase::AwaitScreen && now - startTap_ > kGiveUpSeconds) {
    GiveUp(fmt::format("the level did not end within {:.0f} s of the start tap", kGiveUpSeconds));
    return;
  }
  Play(app, now);
}

void AutoplayBot::Play(engine::App& app, double now) {
  switch (phase_) {
    case Phase::FindLevel: FindLevelFrame(app.world(), now); return;
    case Phase::TapStart: TapStartFrame(app, now); return;
    case Phase::Settle: SettleFrame(app.world(), now); return;
    case Phase::Drag: DragFrame(app, now); return;
    case Phase::Tighten: TightenFrame(app, now); return;
    case Phase::Hold: HoldFrame(app, now); return;
    case Phase::AwaitScreen: AwaitScreenFrame(app, now); return;
    case Phase::AwaitNextScene: AwaitNextSceneFrame(now); return;
    case Phase::Done: return;
  }
}

void AutoplayBot::FindLevelFrame(engine::World& world, double now) {
  if (bootMarker_) return;  // the boot scene hands over by itself
  if (IsBootScene(world)) {
    for (engine::GameObject* go : world.activeScene().GetRootGameObjects()) {
      bootMarker_ = engine::Ref<engine::GameObject>(go);
      break;
    }
    return;
  }
  scenePath_ = world.activeScene().path();
  buildIndex_ = world.activeScene().buildIndex();
  parts_ = GatherLevelParts(world);
  if (const std::string missing = parts_.Missing(); !missing.empty())
    throw engine::content::ContentError(
        fmt::format("{}: --autoplay: this scene is not a level (it has no {})", scenePath_, missing));
  playedLevel_ = parts_.levelHelper;
  engine::log::info("autoplay: playing {} (build index {}) to {}", scenePath_, buildIndex_,
                    goal_ == Goal::Win ? "win" : "lose");
  startTap_ = now;
  Enter(Phase::TapStart, now);
}

void AutoplayBot::TapStartFrame(engine::App& app, double now) {
  if (!parts_.startMenu || StartMenuShowing(parts_)) {
    // Anywhere on the screen's middle starts the level; a scene without the menu starts itself.
    if (parts_.startMenu) {
      const engine::Vector2 middle(engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f);
      Down(app, middle);
      pendingUp_ = middle;
    }
    startTap_ = now;
    Enter(Phase::Settle, now);
  } else if (now - phaseStart_ > 5) {
    GiveUp("the start menu did not show");
  }
}

void AutoplayBot::SettleFrame(engine::World& world, double now) {
  const bool menuGone = !parts_.startMenu || !parts_.startMenu->gameObject().activeInHierarchy();
  const bool settled = CameraSettled(world, menuGone);
  if (!menuGone || (!settled && now - phaseStart_ < 6)) return;
  if (!PlanDrops(world)) {
    GiveUp("no rope head can be put on a connector");
    return;
  }
  pick_ = 0;
  tries_ = 0;
  step_ = DragStep::Pick;
  stepStart_ = now;
  Enter(Phase::Drag, now);
}

bool AutoplayBot::CameraSettled(engine::World& world, bool menuGone) {
  if (engine::Camera* cam = engine::Camera::main()) {
    // Counted from the level start on: the camera only sets off once the menu has gone.
    const engine::Vector3 pos = cam->transform().position(), rot = cam->transform().eulerAngles();
    const float dt = std::max(world.time().unscaledDeltaTime, 1e-4f);
    const bool still = menuGone && Near(pos, cameraPos_, kStillSpeed * dt) && Near(rot, cameraRot_, kStillTurn * dt);
    if (still) {
      ++cameraStill_;
      cameraStillFor_ += dt;
    } else {
      cameraStill_ = 0;
      cameraStillFor_ = 0;
    }
    cameraPos_ = pos;
    cameraRot_ = rot;
  }
  return cameraStill_ >= kStillFrames && cameraStillFor_ >= kStillSeconds;
}

bool AutoplayBot::PlanDrops(engine::World& world) {
  std::vector<engine::Vector3> heads, connectors;
  for (const auto& h : parts_.heads)
    if (h) heads.push_back(h->transform().position());
  for (const auto& c : parts_.connectors)
    if (c) connectors.push_back(c->transform().position());
  const engine::Vector3 centre = LoadCentre(world, parts_);
  if (goal_ == Goal::Lose) {
    plan_ = LosePlacement(heads, connectors, centre);
  } else {
    switch (strategy_) {
      case Strategy::Plan: plan_ = WinPlacement(heads, connectors, centre); break;
      case Strategy::Nearest: plan_ = NearestPlacement(heads, connectors); break;
      case Strategy::SingleMiddle: plan_ = SingleRopePlacement(heads, connectors, false); break;
      case Strategy::SingleEnd: plan_ = SingleRopePlacement(heads, connectors, true); break;
      case Strategy::Random: plan_ = RandomPlacement(heads, connectors, seed_); break;
      case Strategy::Left: {
        std::vector<float> screenX;
        for (const auto& c : connectors) screenX.push_back(ScreenOfWorld(c).value_or(engine::Vector2(0.f)).x);
        plan_ = LeftPlacement(heads, connectors, screenX);
        break;
      }
    }
  }
  if (plan_.empty()) return false;
  for (const Pick& p : plan_)
    engine::log::debug("autoplay: plan {} -> {}", parts_.heads[p.head]->gameObject().path(),
                       parts_.connectors[p.connector]->gameObject().path());
  return true;
}

void AutoplayBot::TightenFrame(engine::App& app, double now) {
  engine::GameObject* button = VisibleFlyButton(parts_);
  if (button && now - lastAttach_ >= kTightenSeconds) {
    if (auto at = ScreenOfObject(app.world(), *button)) {
      Down(app, *at);  // and held until the level ends
      Enter(Phase::Hold, now);
      return;
    }
  }
  if (now - phaseStart_ > kTightenSeconds + 5) GiveUp("the fly button did not show after the ropes were attached");
}

void AutoplayBot::HoldFrame(engine::App& app, double now) {
  if (!playedLevel_->isFinished()) {
    // A pause (the window hidden or unfocused) releases the hold. The release reaches the game in
    // the first frame back, so the bot presses the fly button again in the frame after it, as a
    // player coming back would.
    if (app.input().pointerHeld()) {
      holdCut_ = false;
    } else if (!holdCut_) {
      holdCut_ = true;
    } else if (engine::GameObject* button = VisibleFlyButton(parts_)) {
      if (auto at = ScreenOfObject(app.world(), *button)) Down(app, *at);
    }
    return;
  }
  outcome_ = Outcome{playedLevel_->isWon() ? Outcome::Kind::Win : Outcome::Kind::Lose, scenePath_, now};
  if (reportStrategy_) {
    StrategyResult r;
    r.strategy = strategy_;
    r.seed = seed_;
    r.won = outcome_->kind == Outcome::Kind::Win;
    r.seconds = now - startTap_;
    r.drags = drags_;
    r.ropes = static_cast<int>(parts_.heads.size());
    if (auto* info = app.world().FindObjectOfType<Levels::LevelInfo>()) r.stated = info->difficulty();
    engine::log::info("autoplay: {}", ResultLine(r));
  }
  Up(app, pointer_);
  buttonStill_ = 0;
  buttonStillFor_ = 0;
  Enter(Phase::AwaitScreen, now);
}

void AutoplayBot::AwaitScreenFrame(engine::App& app, double now) {
  engine::World& world = app.world();
  engine::GameObject* button = VisibleFinishButton(parts_);
  std::optional<engine::Vector2> at = button ? ScreenOfObject(world, *button) : std::nullopt;
  if (at) {
    const float dt = std::max(world.time().unscaledDeltaTime, 1e-4f);
    if (std::abs(at->x - buttonAt_.x) < kStillPixels * dt && std::abs(at->y - buttonAt_.y) < kStillPixels * dt) {
      ++buttonStill_;
      buttonStillFor_ += dt;
    } else {
      buttonStill_ = 0;
      buttonStillFor_ = 0;
    }
    buttonAt_ = *at;
    if (buttonStill_ >= kStillFrames && buttonStillFor_ >= kStillSeconds) {
      Down(app, *at);
      pendingUp_ = *at;
      Enter(Phase::AwaitNextScene, now);
      return;
    }
  }
  if (now - phaseStart_ > 15) GiveUp("no finish screen showed a button to press");
}

void AutoplayBot::AwaitNextSceneFrame(double now) {
  if (playedLevel_ && now - phaseStart_ < 10) return;
  if (playedLevel_) engine::log::warning("autoplay: the finish screen's button loaded no other scene");
  const bool asked = outcome_ && (outcome_->kind == Outcome::Kind::Win) == (goal_ == Goal::Win);
  if (asked) {
    engine::log::info("autoplay: {}, as asked", outcome_->Describe());
  } else {
    engine::log::error("autoplay: asked to {} but {}", goal_ == Goal::Win ? "win" : "lose",
                       outcome_ ? outcome_->Describe() : std::string("the level did not end"));
    exitCode_ = 3;
  }
  if (asked && !playedLevel_ && static_cast<int>(outcomes_.size()) + 1 < levels_) {
    NextLevel(now);
    return;
  }
  phase_ = Phase::Done;
}

void AutoplayBot::NextLevel(double now) {
  if (outcome_) outcomes_.push_back(*outcome_);
  outcome_.reset();
  parts_ = LevelParts{};
  scenePath_.clear();
  bootMarker_ = {};
  cameraStill_ = 0;
  cameraStillFor_ = 0;
  plan_.clear();
  pick_ = 0;
  tries_ = 0;
  drags_ = 0;
  Enter(Phase::FindLevel, now);
}

void AutoplayBot::DragFrame(engine::App& app, double now) {
  const Pick& p = plan_[pick_];
  Rope::RopeHead* head = parts_.heads[p.head].get();
  Connector* connector = parts_.connectors[p.connector].get();
  if (!head || !connector) {
    GiveUp("a rope head or connector of the plan is gone");
    return;
  }
  const engine::Vector3 headAt = head->transform().position();
  const engine::Vector3 connectorAt = connector->transform().position();
  auto retry = [&](const char* what) {
    if (++tries_ >= kTries) {
      GiveUp(fmt::format("{} {} after {} tries", what, head->gameObject().path(), kTries));
      return;
    }
    step_ = DragStep::Recover;
    stepStart_ = now;
  };
  switch (step_) {
    case DragStep::Pick: {
      // Later tries press a little beside the head's centre, in case another head was in the way.
      static constexpr float kNudge[kTries][2] = {{0, 0}, {14, 0}, {-14, 0}, {0, 14}};
      std::optional<engine::Vector2> at = ScreenOfWorld(headAt);
      if (!at) {
        GiveUp(fmt::format("{} is not on screen", head->gameObject().path()));
        return;
      }
      Down(app, *at + engine::Vector2(kNudge[tries_][0], kNudge[tries_][1]));
      ++drags_;
      step_ = DragStep::CheckPick;
      return;
    }
    case DragStep::CheckPick:
      if (Dragged(*head)) {
        step_ = DragStep::Lift;
        stepStart_ = now;
        stepFrames_ = 0;
      } else {
        Up(app, pointer_);
        retry("could not pick up");
      }
      return;
    case DragStep::Lift:
      // The finger holds still on the picked head a moment, as a player's does, while the head
      // rises to its travel height: a rope dragged sideways in the very frames after the pick-up
      // can leave the rope simulation unstable once the load is lifted.
      if (now - stepStart_ >= kLiftSeconds) step_ = DragStep::Move;
      return;
    case DragStep::Move: {
      // The finger goes onto the connector as the player sees it; the head follows at its travel
      // height until it stops, which is over the connector or within its reach.
      const bool stopped = stepFrames_ > 1 && Near(headAt, lastHead_, 1e-3f);
      lastHead_ = headAt;
      if (GroundDistance(headAt, connectorAt) < kOverConnector || stopped || ++stepFrames_ > 600) {
        step_ = DragStep::Hover;
        stepFrames_ = 0;
        stepStart_ = now;
        return;
      }
      if (auto at = ScreenOfWorld(connectorAt)) MoveTo(app, *at);
      return;
    }
    case DragStep::Hover:
      // The finger rests over the connector as a player's does, while the rope pays out to the head
      // and the head's contact with the connector is seen in the physics steps.
      if (++stepFrames_ >= kHoverFrames && now - stepStart_ >= kHoverSeconds) {
        Up(app, pointer_);
        step_ = DragStep::Dropped;
      }
      return;
    case DragStep::Dropped:
      if (head->attachedConnector() == connector) {
        lastAttach_ = now;
        NextPick(now);
      } else if (head->IsAttached()) {
        step_ = DragStep::Pick;  // on the wrong connector: pick it up again from there
        if (++tries_ >= kTries) GiveUp(fmt::format("could not attach {}", head->gameObject().path()));
      } else {
        retry("could not attach");
      }
      return;
    case DragStep::Recover: {
      // Wait for every head that went home (a drop beside the connector, a wrongly picked head).
      bool busy = false;
      for (const auto& h : parts_.heads)
        if (h && h->ropeHandler() && (h->ropeHandler()->State() == Rope::RopeState::Reset || Dragged(*h))) busy = true;
      if (!busy || now - stepStart_ > 4) step_ = DragStep::Pick;
      return;
    }
  }
}

void AutoplayBot::AtEnd(engine::App& app) {
  const double now = app.world().time().unscaledTime;
  if (phase_ != Phase::Done && phase_ != Phase::FindLevel) {
    engine::log::warning("autoplay: the run ended at {:.3f} s, before the bot had finished {}", now, scenePath_);
    if (exitCode_ == 0 && !(outcome_ && (outcome_->kind == Outcome::Kind::Win) == (goal_ == Goal::Win))) exitCode_ = 3;
  }
  if (engine::InputRecorder* recorder = app.recorder()) {
    for (const Outcome& o : outcomes_) recorder->AddNote(o.Note());
    if (!scenePath_.empty())
      recorder->AddNote(outcome_ ? outcome_->Note() : Outcome{Outcome::Kind::None, scenePath_, now}.Note());
  }
}

}  // namespace Project::Scripts::Bot
