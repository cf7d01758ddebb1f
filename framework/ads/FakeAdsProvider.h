#pragma once
// The framework's ad provider: shows nothing, always has an ad, and reports every ad as shown at
// once, inside the ShowAds call. Each request is recorded like an SDK call in analytics.jsonl
// ({"sdk":"ads","call":"init"}, {"sdk":"ads","call":"showAds","shown":true}) so that a run shows
// where the game would have shown an ad.
#include "framework/ads/IAdsProvider.h"

namespace Template::Scripts::Ads {

class FakeAdsProvider final : public IAdsProvider {
 public:
  void Init() override;
  bool IsAvailable() override { return true; }
  void ShowAds(OnFinish onFinish) override;
};

}  // namespace Template::Scripts::Ads
