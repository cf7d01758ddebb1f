#include "framework/ui/UiRegistration.h"

#include "engine/content/Registry.h"
#include "framework/ui/ClickTutoralUi.h"
#include "framework/ui/FinishLevelHandler.h"
#include "framework/ui/FinishSignalKeys.h"
#include "framework/ui/FinishView.h"
#include "framework/ui/MoneySystem.h"
#include "framework/ui/MoneyTexts.h"
#include "framework/ui/PanelTweenIn.h"
#include "framework/ui/SettingsHandler.h"
#include "framework/ui/StartMenu.h"
#include "framework/ui/UiProgressView.h"

namespace Template::Scripts::UI {

void RegisterUiTypes() {
  auto& r = engine::content::ComponentRegistry::Instance();
  r.Register<Monetization::MoneySystem>();

  r.Register<StartMenu::StartMenu>();
  r.Method<StartMenu::StartMenu>("OnClick", &StartMenu::StartMenu::OnClick);

  using WinLose::FinishLevelHandler;
  using WinLose::FinishView;
  r.Register<FinishLevelHandler>();
  r.Method<FinishLevelHandler>("OnPressReplay", &FinishLevelHandler::OnPressReplay);
  r.Method<FinishLevelHandler>("OnPressNext", &FinishLevelHandler::OnPressNext);
  r.Register<FinishView>();
  r.Method<FinishView>("OnCollect", &FinishView::OnCollect);
  r.Register<WinLose::FinishSignalKeys>();

  r.Register<Helpers::MoneyText>();
  r.Register<Helpers::MoneyView>();
  r.Register<Helpers::LevelText>();
  r.Register<Helpers::PanelTweenIn>();

  using Utils::SettingsTemplate::SettingsHandler;
  r.Register<SettingsHandler>();
  r.Method<SettingsHandler>("OpenView", &SettingsHandler::OpenView);
  r.Method<SettingsHandler>("OnEnableHaptic", &SettingsHandler::OnEnableHaptic);
  r.Method<SettingsHandler>("OnDisableHaptic", &SettingsHandler::OnDisableHaptic);
  r.Method<SettingsHandler>("OnEnableSound", &SettingsHandler::OnEnableSound);
  r.Method<SettingsHandler>("OnDisableSound", &SettingsHandler::OnDisableSound);
  r.Method<SettingsHandler>("OpenPrivacyPolicy", &SettingsHandler::OpenPrivacyPolicy);

  r.Register<Tutorial::ClickTutoralUi>();
  r.Register<Tutorial::TapPulse>();
  r.Register<Progress::UiProgressView>();
  r.Register<Progress::UiProgressViewBar>();
}

}  // namespace Template::Scripts::UI
