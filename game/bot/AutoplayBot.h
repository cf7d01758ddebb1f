#pragma once
// The autoplay bot behind `heli-rescue --autoplay win|lose`. It plays the loaded level the way a
// finger does: every frame it reads the scene (LevelParts.h: where the rope heads, connectors, fly
// button and screens are on screen, whether a head follows the finger or sits on a connector,
// whether the level is over) and feeds the app that frame's pointer down, move or up, which the app
// applies and records exactly like a player's input. It never calls gameplay code.
//
// Level by level, as many as asked (--autoplay-levels, one by default):
//   1. wait through the boot scene; a scene that is not a level is a content error (exit code 2);
//   2. tap the start menu, then wait until the camera has come to rest;
//   3. drag each head of the plan (Placement.h: level ropes to win, one rope at an end to lose) onto
//      its connector: down on the head, moves onto the connector's screen point, a rest there while
//      the rope pays out, up; a head that was not picked or not attached is tried again;
//   4. once the ropes have tightened and the fly button shows, hold it until the level ends;
//   5. press the finish screen's button, and once the scene it loads has come, play that one from
//      step 1, or end the run when it has played the levels asked for.
// The run's exit code is 3 when a level ended otherwise than asked (the run ends there), or did
// not end within kGiveUpSeconds of the start tap. With --record the script gets a closing note per
// level played with its outcome (see Outcome.h), which a replay compares against, level by level.
#include "engine/app/App.h"
#include "game/bot/LevelParts.h"
#include "game/bot/Outcome.h"
#include "game/bot/Placement.h"
#include "game/bot/Strategies.h"

#include <optional>
#include <string>
#include <vector>

namespace Project::Scripts::Bot {

class AutoplayBot : public engine::AppDriver {
 public:
  enum class Goal { Win, Lose };
  explicit AutoplayBot(Goal goal, int levels = 1) : goal_(goal), levels_(levels < 1 ? 1 : levels) {}
  // To win by another placement than the bot's plan (the strategy suite, Strategies.h): the
  // strategy's heads on the strategy's connectors, then the fly button held; `seed` draws the
  // random one. The end of each level is logged as a result line (ResultLine).
  AutoplayBot(Goal goal, int levels, Strategy strategy, unsigned long long seed)
      : AutoplayBot(goal, levels) {
    strategy_ = strategy;
    seed_ = seed;
    reportStrategy_ = true;
  }

  void BeforeFrame(engine::App& app) override;
  void AtEnd(engine::App& app) override;
  bool Finished() const override { return phase_ == Phase::Done; }
  int ExitCode() const override { return exitCode_; }

  // Whether the fly button is being held for the climb (the steady part of a level).
  bool holding() const { return phase_ == Phase::Hold; }
  // The part of a level the bot is in: "menu" (boot, start tap, camera settling), "drag" (rope heads
  // carried to their connectors), "connect" (the ropes tightening), "climb", "finish" (won or lost,
  // the finish screen coming up). Benchmarks count each part's frames apart.
  const char* part() const {
    switch (phase_) {
      case Phase::Drag: return "drag";
      case Phase::Tighten: return "connect";
      case Phase::Hold: return "climb";
      case Phase::AwaitScreen:
      case Phase::AwaitNextScene:
      case Phase::Done: return "finish";
      default: return "menu";
    }
  }
  // How the level under way ended (empty until it has).
  const std::optional<Outcome>& outcome() const { return outcome_; }
  // How each level played so far ended, in order.
  const std::vector<Outcome>& outcomes() const { return outcomes_; }

  // Game seconds from the start tap after which the bot gives up on the level.
  static constexpr double kGiveUpSeconds = 150;

 private:
  enum class Phase { FindLevel, TapStart, Settle, Drag, Tighten, Hold, AwaitScreen, AwaitNextScene, Done };
  enum class DragStep { Pick, CheckPick, Lift, Move, Hover, Dropped, Recover };

  // One frame of the bot: the frame of the phase it is in.
  void Play(engine::App& app, double now);
  // The phases' frames, in the order a level goes through them.
  void FindLevelFrame(engine::World& world, double now);     // wait out the boot scene, gather the level
  void TapStartFrame(engine::App& app, double now);          // tap the start menu away
  void SettleFrame(engine::World& world, double now);        // wait for the camera, then plan the drops
  bool CameraSettled(engine::World& world, bool menuGone);   // counts the camera's still frames
  bool PlanDrops(engine::World& world);                      // false: nothing can be placed
  void DragFrame(engine::App& app, double now);
  void TightenFrame(engine::App& app, double now);           // press and hold the fly button
  void HoldFrame(engine::App& app, double now);              // until the level ends
  void AwaitScreenFrame(engine::App& app, double now);       // press the finish screen's button
  void AwaitNextSceneFrame(double now);                      // judge the outcome, go on or stop
  // One pointer event through the app's input path, as a finger's would come.
  void Feed(engine::App& app, engine::InputEvent::Kind kind, const engine::Vector2& at);
  void Down(engine::App& app, const engine::Vector2& at);
  void MoveTo(engine::App& app, const engine::Vector2& at);
  void Up(engine::App& app, const engine::Vector2& at);
  void Enter(Phase phase, double now);
  void GiveUp(const std::string& why);
  void NextPick(double now);

  // The next level: the bot starts over on the scene that comes.
  void NextLevel(double now);

  Goal goal_;
  int levels_ = 1;
  Strategy strategy_ = Strategy::Plan;
  unsigned long long seed_ = 1;
  bool reportStrategy_ = false;
  int drags_ = 0;  // heads picked up in the level under way
  Phase phase_ = Phase::FindLevel;
  double phaseStart_ = 0;
  double startTap_ = 0;
  LevelParts parts_;
  std::string scenePath_;
  int buildIndex_ = 0;
  engine::Ref<engine::GameObject> bootMarker_;  // an object of the boot scene while waiting it out

  // A tap in progress: the up goes out the frame after the down.
  std::optional<engine::Vector2> pendingUp_;
  // The held fly button was found let go (a pause cut it); pressed again a frame later.
  bool holdCut_ = false;

  // The camera's last pose, and for how many frames and seconds it has kept it.
  engine::Vector3 cameraPos_{0.f}, cameraRot_{0.f};
  int cameraStill_ = 0;
  double cameraStillFor_ = 0;

  std::vector<Pick> plan_;
  std::size_t pick_ = 0;
  DragStep step_ = DragStep::Pick;
  double stepStart_ = 0;
  int tries_ = 0;
  int stepFrames_ = 0;
  engine::Vector2 pointer_{0.f};
  engine::Vector3 lastHead_{0.f};
  double lastAttach_ = 0;

  // The finish screen's button, and for how many frames and seconds its place has held still.
  engine::Vector2 buttonAt_{0.f};
  int buttonStill_ = 0;
  double buttonStillFor_ = 0;
  engine::Ref<System::LevelHelper> playedLevel_;

  std::optional<Outcome> outcome_;
  std::vector<Outcome> outcomes_;  // of the levels finished before the one under way
  std::string failure_;
  int exitCode_ = 0;
};

}  // namespace Project::Scripts::Bot
