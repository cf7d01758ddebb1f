#pragma once
// Shows an ad on request and tells the caller whether it was shown. The network hides behind
// IAdsProvider; one provider serves the whole process, installed by the first AdsSystem created
// (Init()), and later scenes' AdsSystems find it in place. A game installs a real provider by
// overriding Init().
//
//   _ads->ShowAds({this, [this](bool shown) { if (shown) Reward(); }});
//
// With the framework's FakeAdsProvider the callback runs with true before ShowAds returns. A request
// replaces one whose routine is still running. The callback is bound to its target and skipped once
// the target is gone (a scene change while a real ad plays).
#include "engine/core/Behaviour.h"
#include "engine/routine/Routine.h"
#include "framework/ads/IAdsProvider.h"

#include <memory>

namespace Template::Scripts::Ads {

class AdsSystem : public engine::Behaviour {
 public:
  bool IsAvailable();
  void ShowAds(IAdsProvider::OnFinish onFinish);

  static IAdsProvider* provider() { return _adsProvider.get(); }
  // Forgets the process's provider (tests that simulate a new process).
  static void ResetForTests() { _adsProvider.reset(); }

 protected:
  // Installs the provider: the framework's makes a FakeAdsProvider and calls its Init().
  virtual void Init();
  static void InstallProvider(std::unique_ptr<IAdsProvider> provider);

  void Awake() override;

 private:
  engine::Routine ShowAdsRoutine(IAdsProvider::OnFinish onFinish);

  static std::unique_ptr<IAdsProvider> _adsProvider;
  engine::RoutineHandle _current;
};

}  // namespace Template::Scripts::Ads
