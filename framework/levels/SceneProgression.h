#pragma once
// Stored level progress and scene loading; sits on the scene's system container and reaches every
// injected behaviour through InjectedMono::SceneProgression.
//
// The build is a list of scenes: index 0 the first scene, 1 … count − 1 the levels in order.
// Two stored preferences, read on every access and written at once on every change:
//   "CurrentScene"        (default 1) the build index of the level to play; it reaches the scene
//                         count once every level is done, and from then on each next level is a
//                         random one (the random phase) for the rest of the install.
//   "TotalFinishedScenes" (default 1) the one-based number of the level being played, raised by
//                         one per level passed; shown as the level number and sent to analytics.
//
// Level start: every scene with a container whose build index is above 0 sends LevelStart with the
// level number from OnSyncAfterStart(). LoadNextScene (the finish screen's next) sends
// LevelFinish, ReloadScene (its replay, and the in-game replay) sends Restart.
//
// Damaged stored values (a corrupt or hand-edited preferences file): a "CurrentScene" at or above
// the scene count is clamped to the last level before a replay or a boot (with a warning when it
// is beyond the count, which the game itself never stores); one below 1 becomes 1 at boot and
// before a replay, with a warning naming the stored value. A "TotalFinishedScenes" below 1 reads
// as 1, so the level shown and reported is never 0 or negative. Either key holding something
// other than an integer (3.0, "abc") reads as its default, 1. Each of these is said once in a
// warning naming the key; the file keeps the value until the next change stores a sound one.
// Loads go through the engine at the end of the frame.
#include "engine/content/FieldTable.h"
#include "framework/di/InjectedMono.h"

namespace Template::Scripts::Analytics {
class AnalyticsHandler;
}

namespace Template::Scripts::Levels {

class SceneProgression : public DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  static constexpr const char* CurrentSceneKey = "CurrentScene";
  static constexpr const char* TotalFinishedScenesKey = "TotalFinishedScenes";

  static int CurrentScene();
  static int TotalFinishedScenes();

  // Replays the current level (CurrentScene, clamped to the levels).
  void ReloadScene();
  // Goes on to the next level; once every level is done, to a random level (isFinalRandom) or the last.
  void LoadNextScene(bool isFinalRandom);
  // From the first scene: loads the level the player has reached.
  void LoadNextSceneFromFirstScene();

 protected:
  void OnSyncAfterStart() override;

 private:
  static void SetCurrentScene(int value);
  static void SetTotalFinishedScenes(int value);

  engine::Ref<Template::Scripts::Analytics::AnalyticsHandler> _analytics;
};

}  // namespace Template::Scripts::Levels
