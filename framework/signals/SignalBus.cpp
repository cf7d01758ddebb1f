#include "framework/signals/SignalBus.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <atomic>

namespace Template::Scripts::Signal {

namespace detail {

std::size_t NextSignalTypeIndex() {
  static std::atomic<std::size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void ReportFailure(const std::type_info& signal, const engine::Object* target, const char* what) {
  std::string who = "a subscriber";
  if (auto* c = dynamic_cast<const engine::Component*>(target))
    who = c->gameObject().path() + ": " + c->typeName();
  else if (target)
    who = target->typeName();
  engine::log::error("{}: {} subscriber failed: {}", who, engine::TypeName(signal), what);
}

}  // namespace detail

SignalBus::~SignalBus() = default;

std::vector<SubscriptionInfo> SignalBus::Subscriptions() const {
  std::vector<SubscriptionInfo> out;
  for (const auto& list : _dictionary)
    if (list) list->Describe(out);
  return out;
}

void SignalBus::Clear() {
  for (auto& list : _dictionary) {
    if (!list) continue;
    if (list->firing())
      list->RemoveAll();  // freed lists would be under the running walk: emptied, kept
    else
      list.reset();
  }
}

}  // namespace Template::Scripts::Signal
