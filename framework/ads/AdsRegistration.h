#pragma once

namespace Template::Scripts::Ads {
// Registers the ads folder's behaviour (the ad service) with the content registry (idempotent).
void RegisterAdsTypes();
}  // namespace Template::Scripts::Ads
