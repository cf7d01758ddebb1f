#pragma once
// Opening a web address in the user's browser.
//
// Only http:// and https:// addresses are opened (scheme in any case, a non-empty host, an optional
// numeric port, no whitespace or control characters anywhere); anything else is refused with a
// warning and OpenURL returns false. Every accepted address is logged at info level as
// "open url: <url>". The window layer installs the system opener; without one (headless) an accepted
// address counts as opened.
#include <functional>
#include <string>
#include <string_view>

namespace engine::platform {

// True when `url` is an address OpenURL would open; otherwise `reason` (when given) says why not.
bool IsOpenableUrl(std::string_view url, std::string* reason = nullptr);

bool OpenURL(std::string_view url);

// Installs the function that really opens an address (returns false when it could not);
// an empty function removes it.
void SetUrlOpener(std::function<bool(const std::string&)> opener);

}  // namespace engine::platform
