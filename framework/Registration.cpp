#include "framework/Registration.h"

#include "engine/content/Registry.h"
#include "framework/ads/AdsRegistration.h"
#include "framework/analytics/AnalyticsRegistration.h"
#include "framework/di/InjectionRegistration.h"
#include "framework/levels/LevelsRegistration.h"
#include "framework/runtime/RuntimeRegistration.h"
#include "framework/samples/SampleRegistration.h"
#include "framework/ui/UiRegistration.h"
#include "framework/utils/UtilsRegistration.h"

namespace Template {

void RegisterFrameworkTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  // Each folder of the framework registers its own types; this calls each folder's function.
  Scripts::DI::RegisterInjectionTypes();
  Scripts::Levels::RegisterLevelsTypes();
  Scripts::Analytics::RegisterAnalyticsTypes();
  Scripts::Ads::RegisterAdsTypes();
  Scripts::UI::RegisterUiTypes();
  Scripts::Utils::RegisterUtilsTypes();
  Scripts::RuntimeUtils::RegisterRuntimeTypes();
  Samples::RegisterSampleTypes();
}

}  // namespace Template
