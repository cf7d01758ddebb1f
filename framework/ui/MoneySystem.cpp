#include "framework/ui/MoneySystem.h"

#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"

#include <algorithm>
#include <limits>

namespace Template::Scripts::Monetization {

namespace {
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
}

MoneySystem::MoneySystem() : _playerMoney(LoadStored()) {}

std::int32_t MoneySystem::LoadStored() {
  // Read the raw stored number: an integer beyond the 32-bit range must not wrap into a small or
  // negative balance.
  const nlohmann::json all = engine::PlayerPrefs::ToJson();
  const auto it = all.find(PlayerMoneyPrefsId);
  if (it == all.end() || !it->is_number_integer()) return 0;
  std::int64_t stored = 0;
  if (it->is_number_unsigned()) {
    const auto u = it->get<std::uint64_t>();
    stored = u > static_cast<std::uint64_t>(kMax) ? kMax + 1 : static_cast<std::int64_t>(u);
  } else {
    stored = it->get<std::int64_t>();
  }
  const std::int64_t clamped = std::clamp<std::int64_t>(stored, 0, kMax);
  if (clamped != stored)
    engine::log::warning("MoneySystem: stored \"{}\" {} is outside 0…{}; the balance reads {}", PlayerMoneyPrefsId,
                         it->dump(), kMax, clamped);
  return static_cast<std::int32_t>(clamped);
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
