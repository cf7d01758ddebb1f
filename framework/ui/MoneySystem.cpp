#include "framework/ui/MoneySystem.h"

#include "engine/platform/PlayerPrefs.h"

#include <algorithm>
#include <limits>

namespace Template::Scripts::Monetization {

namespace {
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
}

MoneySystem::MoneySystem() : _playerMoney(LoadStored()) {}

std::int32_t MoneySystem::LoadStored() {
  return engine::PlayerPrefs::GetIntInRange(PlayerMoneyPrefsId, 0, 0, static_cast<int>(kMax));
}

void MoneySystem::SetPlayerMoney(std::int64_t value) {
  _playerMoney = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, kMax));
  engine::PlayerPrefs::SetInt(PlayerMoneyPrefsId, _playerMoney);
}

bool MoneySystem::Add(std::int32_t money) {
  if (money <= 0) return false;
  SetPlayerMoney(static_cast<std::int64_t>(_playerMoney) + money);
  return true;
}

bool MoneySystem::Decrement(std::int32_t money) {
  if (_playerMoney < money) return false;
  SetPlayerMoney(static_cast<std::int64_t>(_playerMoney) - money);
  return true;
}

}  // namespace Template::Scripts::Monetization
