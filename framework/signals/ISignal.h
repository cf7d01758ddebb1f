#pragma once
// The marker of signal records: small value types that travel over a scene's SignalBus. A record
// derives from ISignal, has public fields and no behaviour, and is copied into every delivery:
//   struct OnSetTimer : Template::Scripts::Signal::ISignal { float Time = 0; };
//   bus.Fire(OnSetTimer{.Time = 12.5f});
#include <concepts>
#include <type_traits>

namespace Template::Scripts::Signal {

struct ISignal {};

// What SignalBus accepts: an ISignal record that can be copied into each callback.
template <typename T>
concept SignalType = std::derived_from<T, ISignal> && std::is_copy_constructible_v<T> && !std::is_reference_v<T> &&
                     !std::is_const_v<T>;

}  // namespace Template::Scripts::Signal
