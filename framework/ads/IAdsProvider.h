#pragma once
// An ad network as the ad service sees it. A provider calls onFinish back on the main thread when
// the ad has ended, with whether it was shown.
#include "framework/signals/Callback.h"

namespace Template::Scripts::Ads {

class IAdsProvider {
 public:
  using OnFinish = Template::Scripts::Callback<bool>;
  virtual ~IAdsProvider() = default;
  virtual void Init() = 0;
  virtual bool IsAvailable() = 0;
  virtual void ShowAds(OnFinish onFinish) = 0;
};

}  // namespace Template::Scripts::Ads
