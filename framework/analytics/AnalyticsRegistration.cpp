#include "framework/analytics/AnalyticsRegistration.h"

#include "engine/content/Registry.h"
#include "framework/analytics/AnalyticsHandler.h"

namespace Template::Scripts::Analytics {

void RegisterAnalyticsTypes() { engine::content::ComponentRegistry::Instance().Register<AnalyticsHandler>(); }

}  // namespace Template::Scripts::Analytics
