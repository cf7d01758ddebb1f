#pragma once
// The attribution SDK's app token: a build setting (12 lowercase letters and digits), supplied with
// each build as the CMake cache variable HELI_ATTRIBUTION_APP_TOKEN; empty by default, which skips
// the attribution SDK. It is a secret of the build: only its masked form is ever logged.
#include <string>

namespace Template::Scripts::FirstScene {

// The token of this build (or the one set for a test).
const std::string& AttributionAppToken();
// True when `token` has the form of an app token: 12 characters, each a lowercase letter or a digit.
bool IsWellFormedAppToken(const std::string& token);
// Replaces the build's token for the rest of the process (tests).
void SetAttributionAppTokenForTests(std::string token);

}  // namespace Template::Scripts::FirstScene
