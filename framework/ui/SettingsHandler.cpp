#include "framework/ui/SettingsHandler.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Url.h"
#include "framework/signals/SignalBus.h"
#include "framework/ui/FinishLevelHandler.h"
#include "framework/ui/StartMenu.h"
#include "framework/utils/UiHelper.h"

namespace Template::Scripts::Utils::SettingsTemplate {

using Template::Scripts::UI::StartMenu::StartMenu;
using Template::Scripts::UI::WinLose::FinishLevelHandler;

const std::string SettingsHandler::HapticId = "Haptic";
const std::string SettingsHandler::SoundId = "Sound";

const engine::content::FieldTable& SettingsHandler::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<SettingsHandler>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(SettingsHandler, _url),
                                   HELI_FIELD(SettingsHandler, _view),
                                   HELI_FIELD(SettingsHandler, _root),
                                   HELI_FIELD(SettingsHandler, _hapticOn),
                                   HELI_FIELD(SettingsHandler, _hapticOff),
                                   HELI_FIELD(SettingsHandler, _soundOn),
                                   HELI_FIELD(SettingsHandler, _soundOff),
                               });
  return table;
}

bool SettingsHandler::IsHaptic() { return engine::PlayerPrefs::GetInt(HapticId, 1) != 0; }

void SettingsHandler::SetIsHaptic(bool value) { engine::PlayerPrefs::SetInt(HapticId, value ? 1 : 0); }

bool SettingsHandler::IsSound() { return engine::PlayerPrefs::GetInt(SoundId, 1) != 0; }

void SettingsHandler::SetIsSound(bool value) {
  engine::PlayerPrefs::SetInt(SoundId, value ? 1 : 0);
  ApplySound();
}

void SettingsHandler::ApplySound() { engine::AudioListener::SetVolume(IsSound() ? 1.f : 0.f); }

void SettingsHandler::OnSyncStart() {
  ApplySound();
  CloseView();
  UpdateView();
  if (_root) _root->SetActive(false);
  SignalBus->Sub<StartMenu::OnStartLevel>(this, [this](StartMenu::OnStartLevel) {
    if (_root) _root->SetActive(true);
  });
  SignalBus->Sub<FinishLevelHandler::FinishSignal>(this, [this](FinishLevelHandler::FinishSignal) {
    if (_root) _root->SetActive(false);
  });
}

void SettingsHandler::OpenView() {
  if (_isOpen) {
    CloseView();
    return;
  }
  if (_view) _view->SetActive(true);
  _isOpen = true;
}

void SettingsHandler::CloseView() {
  if (_view) _view->SetActive(false);
  _isOpen = false;
}

void SettingsHandler::UpdateView() {
  const bool on = IsHaptic();
  if (_hapticOn) _hapticOn->SetActive(!on);
  if (_hapticOff) _hapticOff->SetActive(on);
  const bool sound = IsSound();
  if (_soundOn) _soundOn->SetActive(!sound);
  if (_soundOff) _soundOff->SetActive(sound);
}

void SettingsHandler::OnEnableHaptic() {
  SetIsHaptic(true);
  UpdateView();
}

void SettingsHandler::OnDisableHaptic() {
  SetIsHaptic(false);
  UpdateView();
}

void SettingsHandler::OnEnableSound() {
  SetIsSound(true);
  UpdateView();
}

void SettingsHandler::OnDisableSound() {
  SetIsSound(false);
  UpdateView();
}

void SettingsHandler::OpenPrivacyPolicy() {
  if (_url.empty()) {
    engine::log::warning("{}: SettingsHandler: no privacy-policy address is set; nothing to open", gameObject().path());
    return;
  }
  std::string reason;
  if (!engine::platform::IsOpenableUrl(_url, &reason)) {
    engine::log::warning("{}: SettingsHandler: the privacy-policy address is not opened: {}", gameObject().path(), reason);
    return;
  }
  engine::platform::OpenURL(_url);
}

void SettingsHandler::LateUpdate() {
  if (!_isOpen || !engine::Input::GetMouseButtonUp(0)) return;
  if (!Template::Scripts::Utils::UiHelper::IsOnUi()) CloseView();
  UpdateView();
}

}  // namespace Template::Scripts::Utils::SettingsTemplate
