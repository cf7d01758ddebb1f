#include "framework/levels/SceneProgression.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/platform/PlayerPrefs.h"
#include "framework/analytics/AnalyticsHandler.h"
#include "framework/di/Markers.h"

#include <limits>
#include <string>

namespace Template::Scripts::Levels {

using engine::PlayerPrefs;
using engine::SceneManager;

const engine::content::FieldTable& SceneProgression::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<SceneProgression>(
      &InjectedMono::Fields(), {HELI_FIELD(SceneProgression, _analytics, DI::In)});
  return table;
}

int SceneProgression::CurrentScene() { return PlayerPrefs::GetInt(CurrentSceneKey, 1); }
int SceneProgression::TotalFinishedScenes() {
  static const std::string key(TotalFinishedScenesKey);  // made once: the interface asks every frame
  return PlayerPrefs::GetIntInRange(key, 1, 1, std::numeric_limits<int>::max());
}
void SceneProgression::SetCurrentScene(int value) { PlayerPrefs::SetInt(CurrentSceneKey, value); }
void SceneProgression::SetTotalFinishedScenes(int value) { PlayerPrefs::SetInt(TotalFinishedScenesKey, value); }

void SceneProgression::OnSyncAfterStart() {
  if (SceneManager::GetActiveScene().buildIndex() > 0 && _analytics) _analytics->LevelStart(TotalFinishedScenes());
}

void SceneProgression::ReloadScene() {
  const int count = SceneManager::sceneCountInBuildSettings();
  if (CurrentScene() >= count) SetCurrentScene(count - 1);
  if (CurrentScene() < 1) {
    // Only a damaged preferences file gets here; index 0 would boot again and a negative index
    // names no scene, so the replay goes to the first level.
    engine::log::warning("SceneProgression: stored \"{}\" {} names no level; replaying level 1", CurrentSceneKey,
                         CurrentScene());
    SetCurrentScene(1);
  }
  if (_analytics) _analytics->Restart(TotalFinishedScenes());
  SceneManager::LoadScene(CurrentScene());
}

void SceneProgression::LoadNextScene(bool isFinalRandom) {
  if (_analytics) _analytics->LevelFinish(TotalFinishedScenes());
  // A count at the top of the integer range stays there rather than wrapping negative.
  const int finished = TotalFinishedScenes();
  SetTotalFinishedScenes(finished < std::numeric_limits<int>::max() ? finished + 1 : finished);
  const int active = SceneManager::GetActiveScene().buildIndex();
  if (CurrentScene() < active + 1) SetCurrentScene(active + 1);
  const int count = SceneManager::sceneCountInBuildSettings();
  if (CurrentScene() < count) {
    SceneManager::LoadScene(CurrentScene());
  } else if (isFinalRandom) {
    SceneManager::LoadScene(engine::Random::Range(1, count));
  } else {
    SceneManager::LoadScene(count - 1);
  }
}

void SceneProgression::LoadNextSceneFromFirstScene() {
  const int count = SceneManager::sceneCountInBuildSettings();
  const int stored = CurrentScene();
  if (stored > count)
    engine::log::warning("SceneProgression: stored \"{}\" {} is beyond the {} scenes of the build; starting at the last level",
                         CurrentSceneKey, stored, count);
  if (stored >= count) SetCurrentScene(count - 1);
  if (CurrentScene() <= 0) {
    engine::log::warning("SceneProgression: stored \"{}\" {} is below the first level; starting at level 1",
                         CurrentSceneKey, stored);
    SetCurrentScene(1);
  }
  SceneManager::LoadScene(CurrentScene());
}

}  // namespace Template::Scripts::Levels
