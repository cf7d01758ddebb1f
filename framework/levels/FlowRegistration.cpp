#include "framework/levels/FlowRegistration.h"

#include "engine/content/Registry.h"
#include "framework/ads/AdsSystem.h"
#include "framework/analytics/AnalyticsHandler.h"
#include "framework/levels/FirstScene.h"
#include "framework/levels/SceneProgression.h"
#include "framework/levels/UtilitySystems.h"
#include "framework/samples/DevAids.h"
#include "framework/samples/Example.h"
#include "framework/samples/MoneyExample.h"
#include "framework/ui/ClickTutoralUi.h"
#include "framework/ui/FinishLevelHandler.h"
#include "framework/ui/FinishSignalKeys.h"
#include "framework/ui/FinishView.h"
#include "framework/ui/MoneySystem.h"
#include "framework/ui/MoneyTexts.h"
#include "framework/ui/PanelTweenIn.h"
#include "framework/ui/SettingsHandler.h"
#include "framework/ui/UiProgressView.h"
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

  using UI::WinLose::FinishLevelHandler;
  using UI::WinLose::FinishView;
  r.Register<FinishLevelHandler>("Template::Scripts::UI::WinLose::FinishLevelHandler");
  r.Method<FinishLevelHandler>("OnPressReplay", &FinishLevelHandler::OnPressReplay);
  r.Method<FinishLevelHandler>("OnPressNext", &FinishLevelHandler::OnPressNext);
  r.Register<FinishView>("Template::Scripts::UI::WinLose::FinishView");
  r.Method<FinishView>("OnCollect", &FinishView::OnCollect);
  r.Register<UI::WinLose::FinishSignalKeys>("Template::Scripts::UI::WinLose::FinishSignalKeys");

  r.Register<UI::Helpers::MoneyText>("Template::Scripts::UI::Helpers::MoneyText");
  r.Register<UI::Helpers::MoneyView>("Template::Scripts::UI::Helpers::MoneyView");
  r.Register<UI::Helpers::LevelText>("Template::Scripts::UI::Helpers::LevelText");
  r.Register<UI::Helpers::PanelTweenIn>("Template::Scripts::UI::Helpers::PanelTweenIn");

  using Utils::SettingsTemplate::SettingsHandler;
  r.Register<SettingsHandler>("Template::Scripts::Utils::SettingsTemplate::SettingsHandler");
  r.Method<SettingsHandler>("OpenView", &SettingsHandler::OpenView);
  r.Method<SettingsHandler>("OnEnableHaptic", &SettingsHandler::OnEnableHaptic);
  r.Method<SettingsHandler>("OnDisableHaptic", &SettingsHandler::OnDisableHaptic);
  r.Method<SettingsHandler>("OpenPrivacyPolicy", &SettingsHandler::OpenPrivacyPolicy);

  r.Register<UI::Tutorial::ClickTutoralUi>("Template::Scripts::UI::Tutorial::ClickTutoralUi");
  r.Register<UI::Tutorial::TapPulse>("Template::Scripts::UI::Tutorial::TapPulse");
  r.Register<UI::Progress::UiProgressView>("Template::Scripts::UI::Progress::UiProgressView");
  r.Register<UI::Progress::UiProgressViewBar>("Template::Scripts::UI::Progress::UiProgressViewBar");

  r.Register<Utils::BasicCameraController>("Template::Scripts::Utils::BasicCameraController");
  r.Register<Utils::RoundMesh>("Template::Scripts::Utils::RoundMesh");
  r.Register<Utils::RoundMeshV2>("Template::Scripts::Utils::RoundMeshV2");
  r.RegisterAsset<GradientSkybox::GradientObject>("GradientSkybox::GradientObject");

  using Samples::Monetization::MoneyExample;
  r.Register<MoneyExample>("Template::Samples::Monetization::MoneyExample");
  r.Method<MoneyExample>("OnIncrepemtnWith10", &MoneyExample::OnIncrepemtnWith10);
  r.Method<MoneyExample>("OnDecrementWith20", &MoneyExample::OnDecrementWith20);
  using Project::Scripts::Example::Example;
  r.Register<Example>("Project::Scripts::Example::Example");
  r.Method<Example>("OnWin", &Example::OnWin);
  r.Method<Example>("OnFail", &Example::OnFail);
  r.Register<Project::Scripts::DebugPath>("Project::Scripts::DebugPath");
  r.Register<Project::Scripts::Dev>("Project::Scripts::Dev");
}

}  // namespace Template::Scripts::Levels
