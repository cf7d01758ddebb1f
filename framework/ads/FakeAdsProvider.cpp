#include "framework/ads/FakeAdsProvider.h"

#include <nlohmann/json.hpp>

#include "engine/platform/SdkLog.h"

namespace Template::Scripts::Ads {

void FakeAdsProvider::Init() { engine::platform::RecordSdkCall({{"sdk", "ads"}, {"call", "init"}}); }

void FakeAdsProvider::ShowAds(OnFinish onFinish) {
  engine::platform::RecordSdkCall({{"sdk", "ads"}, {"call", "showAds"}, {"shown", true}});
  if (onFinish.IsLive()) onFinish(true);
}

}  // namespace Template::Scripts::Ads
