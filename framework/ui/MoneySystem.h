#pragma once
// The player's soft-currency balance, kept in the stored preference "PlayerMoney" (default 0).
// A plain behaviour on the system container, injected into others through In fields; the balance
// is loaded when it is created and every change is written at once through the private setter,
// which turns negative values into 0.
//
// Add(money) credits a positive amount (false and nothing changes for 0 or less); Decrement(money)
// spends when the balance covers it (a negative amount therefore credits); IsPurchasable(price)
// is balance >= price. Sums are kept within the 32-bit range: a credit beyond it stops at the
// largest value, a debit of a negative amount likewise.
//
// A damaged or hand-edited stored value reads as 0 with a warning naming the key: a negative
// number, something other than an integer ("lots", 12.0), or a number beyond the 32-bit range
// (the preferences store drops that key as it reads the file, and says so). The file keeps the
// value until the next change.
#include "engine/core/Behaviour.h"

#include <cstdint>

namespace Template::Scripts::Monetization {

class MoneySystem : public engine::Behaviour {
 public:
  static constexpr const char* PlayerMoneyPrefsId = "PlayerMoney";

  MoneySystem();

  std::int32_t PlayerMoney() const { return _playerMoney; }
  bool Add(std::int32_t money);
  bool Decrement(std::int32_t money);
  bool IsPurchasable(std::int32_t price) const { return _playerMoney >= price; }

  // The stored balance as this class reads it (the range rule above).
  static std::int32_t LoadStored();

 private:
  void SetPlayerMoney(std::int64_t value);

  std::int32_t _playerMoney = 0;
};

}  // namespace Template::Scripts::Monetization
