#pragma once
// Money sample: two buttons credit 10 and spend 20 of the balance; every frame the label shows the
// balance and the spend button is interactable exactly while 20 can be spent.
#include "engine/content/FieldTable.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/di/InjectedMono.h"

namespace Template::Scripts::Monetization {
class MoneySystem;
}

namespace Template::Samples::Monetization {

class MoneyExample : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  void OnIncrepemtnWith10();
  void OnDecrementWith20();

  engine::Ref<engine::ui::Text> MoneyText;
  engine::Ref<engine::ui::Button> Decrement;

 protected:
  void Update() override;

 private:
  engine::Ref<Template::Scripts::Monetization::MoneySystem> _moneySystem;
};

}  // namespace Template::Samples::Monetization
