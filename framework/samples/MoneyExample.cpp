#include "framework/samples/MoneyExample.h"

#include "framework/di/Markers.h"
#include "framework/ui/MoneySystem.h"

#include <string>

namespace Template::Samples::Monetization {

const engine::content::FieldTable& MoneyExample::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<MoneyExample>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(MoneyExample, _moneySystem, Template::Scripts::DI::In),
                                   HELI_FIELD(MoneyExample, MoneyText),
                                   HELI_FIELD(MoneyExample, Decrement),
                               });
  return table;
}

void MoneyExample::OnIncrepemtnWith10() {
  if (_moneySystem) _moneySystem->Add(10);
}

void MoneyExample::OnDecrementWith20() {
  if (_moneySystem) _moneySystem->Decrement(20);
}

void MoneyExample::Update() {
  if (!_moneySystem) return;
  if (MoneyText) MoneyText->SetText(std::to_string(_moneySystem->PlayerMoney()));
  if (Decrement) Decrement->SetInteractable(_moneySystem->IsPurchasable(20));
}

}  // namespace Template::Samples::Monetization
