#include "framework/levels/FlowRegistration.h"

#include "engine/content/Registry.h"
#include "framework/ads/AdsSystem.h"
#include "framework/analytics/AnalyticsHandler.h"
#include "framework/levels/FirstScene.h"
#include "framework/levels/SceneProgression.h"
#include "framework/levels/UtilitySystems.h"
#include "framework/ui/MoneySystem.h"
#include "framework/ui/StartMenu.h"
#include "framework/utils/BasicCameraController.h"
#include "framework/utils/GradientObject.h"
#include "framework/utils/RoundMesh.h"

namespace Template::Scripts::Levels {

void RegisterFlowTypes() {
  auto& r = engine::content::ComponentRegistry::Instance();
  r.Register<SceneProgression>("Template::Scripts::Levels::SceneProgression");
  r.Method<SceneProgression>("ReloadScene", &SceneProgression::ReloadScene);
  r.Method<SceneProgression>("LoadNextScene", &SceneProgression::LoadNextScene);
  r.Register<FirstScene::FirstScene>("Template::Scripts::FirstScene::FirstScene");
  r.Register<Utils::RestartSceneUtilSystem>("Template::Scripts::Utils::RestartSceneUtilSystem");
  r.Register<Utils::ClearPreferencesSystem>("Template::Scripts::Utils::ClearPreferencesSystem");

  r.Register<Analytics::AnalyticsHandler>("Template::Scripts::Analytics::AnalyticsHandler");
  r.Register<Ads::AdsSystem>("Template::Scripts::Ads::AdsSystem");
  r.Register<Monetization::MoneySystem>("Template::Scripts::Monetization::MoneySystem");

  r.Register<UI::StartMenu::StartMenu>("Template::Scripts::UI::StartMenu::StartMenu");
  r.Method<UI::StartMenu::StartMenu>("OnClick", &UI::StartMenu::StartMenu::OnClick);

  r.Register<Utils::BasicCameraController>("Template::Scripts::Utils::BasicCameraController");
  r.Register<Utils::RoundMesh>("Template::Scripts::Utils::RoundMesh");
  r.Register<Utils::RoundMeshV2>("Template::Scripts::Utils::RoundMeshV2");
  r.RegisterAsset<GradientSkybox::GradientObject>("GradientSkybox::GradientObject");
}

}  // namespace Template::Scripts::Levels
