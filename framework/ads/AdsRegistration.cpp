#include "framework/ads/AdsRegistration.h"

#include "engine/content/Registry.h"
#include "framework/ads/AdsSystem.h"

namespace Template::Scripts::Ads {

void RegisterAdsTypes() { engine::content::ComponentRegistry::Instance().Register<AdsSystem>(); }

}  // namespace Template::Scripts::Ads
