#pragma once
// The settings panel of a level: a button (its root shown only between the level's start and its
// end) that opens a small panel with the haptics switch and the privacy-policy link.
//
// "Haptic" encoding. Reading and writing must agree, so this class fixes one meaning: 1 means
// haptics on, 0 off, and a fresh install (no key) plays haptics — a new player feels the taps
// until they switch them off. Any other stored number reads as on (a damaged file keeps the
// default). OnEnableHaptic stores 1, OnDisableHaptic 0; _hapticOn (the control that switches
// haptics on) is shown while they are off, _hapticOff while they are on.
//
// "Sound" is read and written the same way (OnEnableSound, OnDisableSound, _soundOn, _soundOff);
// ApplySound() sets the audio listener's volume from it (0 while off: the sounds go on silently,
// so switching back on joins them where they are).
//
// The privacy policy opens _url in the browser through the platform, which accepts only http and
// https addresses; an empty or refused address is reported with a warning naming the object and
// nothing opens.
//
// Tapping outside: each frame after every Update, if the panel is open and the primary pointer was
// released this frame over no interface element (UiHelper::IsOnUi), the panel closes; the haptics
// view is refreshed either way, so taps on the panel's own controls leave it open.
#include "engine/content/FieldTable.h"
#include "engine/core/GameObject.h"
#include "framework/di/InjectedMono.h"

#include <string>

namespace Template::Scripts::UI::StartMenu {
class StartMenu;
}

namespace Template::Scripts::Utils::SettingsTemplate {

class SettingsHandler : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  static const std::string HapticId;
  static bool IsHaptic();
  static void SetIsHaptic(bool value);
  static const std::string SoundId;
  static bool IsSound();
  static void SetIsSound(bool value);
  static void ApplySound();

  void OpenView();
  void OnEnableHaptic();
  void OnDisableHaptic();
  void OnEnableSound();
  void OnDisableSound();
  void OpenPrivacyPolicy();

  bool isOpen() const { return _isOpen; }

 protected:
  void OnSyncStart() override;
  void LateUpdate() override;

 private:
  void CloseView();
  void UpdateView();

  std::string _url;
  engine::Ref<engine::GameObject> _view;
  engine::Ref<engine::GameObject> _root;
  engine::Ref<engine::GameObject> _hapticOn;
  engine::Ref<engine::GameObject> _hapticOff;
  engine::Ref<engine::GameObject> _soundOn;
  engine::Ref<engine::GameObject> _soundOff;
  bool _isOpen = false;
};

}  // namespace Template::Scripts::Utils::SettingsTemplate
