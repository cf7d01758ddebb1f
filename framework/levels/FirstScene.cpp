#include "framework/levels/FirstScene.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Sdks.h"
#include "framework/levels/AttributionSettings.h"
#include "framework/levels/SceneProgression.h"

namespace Template::Scripts::FirstScene {

using namespace engine::platform;

void FirstScene::Start() { StartRoutine(Boot()); }

engine::Routine FirstScene::Boot() {
  co_await engine::WaitFrame{};
  NorvelV2();
  engine::QualitySettings::SetShadows(engine::ShadowQuality::All);
  co_await engine::WaitFrame{};
  engine::Application::SetTargetFrameRate(60);
  if (SceneProgression)
    SceneProgression->LoadNextSceneFromFirstScene();
  else
    engine::log::error("{}: FirstScene: no SceneProgression in the scene's container; the game cannot load a level",
                       gameObject().path());
}

void FirstScene::NorvelV2() {
  if (SocialSdk::IsInitialized())
    SocialSdk::ActivateApp();
  else
    SocialSdk::Init();

  const std::string& token = AttributionAppToken();
  if (token.empty()) return;
  if (!IsWellFormedAppToken(token)) {
    engine::log::warning("FirstScene: the attribution app token {} is not 12 lowercase letters and digits; "
                         "the attribution SDK is not started",
                         MaskSecret(token));
    return;
  }
  AttributionConfig config(token, AttributionEnvironment::Production, true);
  config.setLogLevel(AttributionLogLevel::Info);
  config.setSendInBackground(true);
  engine::GameObject& sdkObject = engine::World::current().CreateGameObject("Attribution");
  sdkObject.AddComponent<AttributionSdk>();
  AttributionSdk::start(config);
}

}  // namespace Template::Scripts::FirstScene
