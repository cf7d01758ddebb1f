#include "framework/ads/AdsSystem.h"

#include "framework/ads/FakeAdsProvider.h"

namespace Template::Scripts::Ads {

std::unique_ptr<IAdsProvider> AdsSystem::_adsProvider;

void AdsSystem::Awake() {
  if (!_adsProvider) Init();
}

void AdsSystem::Init() {
  InstallProvider(std::make_unique<FakeAdsProvider>());
  _adsProvider->Init();
}

void AdsSystem::InstallProvider(std::unique_ptr<IAdsProvider> provider) { _adsProvider = std::move(provider); }

bool AdsSystem::IsAvailable() { return _adsProvider && _adsProvider->IsAvailable(); }

void AdsSystem::ShowAds(IAdsProvider::OnFinish onFinish) {
  StopRoutine(_current);
  _current = StartRoutine(ShowAdsRoutine(std::move(onFinish)));
}

engine::Routine AdsSystem::ShowAdsRoutine(IAdsProvider::OnFinish onFinish) {
  if (IsAvailable()) {
    // The wrapper is bound to this service: a provider that calls back after the scene has gone
    // calls nothing.
    _adsProvider->ShowAds(IAdsProvider::OnFinish(this, [onFinish](bool success) {
      if (onFinish.IsLive()) onFinish(success);
    }));
  } else if (onFinish.IsLive()) {
    onFinish(false);
  }
  co_return;
}

}  // namespace Template::Scripts::Ads
