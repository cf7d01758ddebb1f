#include "framework/levels/LevelsRegistration.h"

#include "engine/content/Registry.h"
#include "framework/levels/FirstScene.h"
#include "framework/levels/SceneProgression.h"
#include "framework/levels/UtilitySystems.h"

namespace Template::Scripts::Levels {

void RegisterLevelsTypes() {
  auto& r = engine::content::ComponentRegistry::Instance();
  r.Register<SceneProgression>();
  r.Method<SceneProgression>("ReloadScene", &SceneProgression::ReloadScene);
  r.Method<SceneProgression>("LoadNextScene", &SceneProgression::LoadNextScene);
  r.Register<FirstScene::FirstScene>();
  r.Register<Utils::RestartSceneUtilSystem>();
  r.Register<Utils::ClearPreferencesSystem>();
}

}  // namespace Template::Scripts::Levels
