#pragma once
// Keyboard keys that game code and input scripts name. The name of a key is its enumerator, spelled
// exactly ("W", "Space", "Escape", "Alpha1"); names are case-sensitive, so "w" is not a key.
// The enumerators and their names come from one list, so the two cannot drift apart.
#include <cstddef>
#include <string_view>

#define HELI_ENGINE_KEY_CODES(X)                                                                   \
  X(None)                                                                                          \
  X(A) X(B) X(C) X(D) X(E) X(F) X(G) X(H) X(I) X(J) X(K) X(L) X(M)                                 \
  X(N) X(O) X(P) X(Q) X(R) X(S) X(T) X(U) X(V) X(W) X(X) X(Y) X(Z)                                 \
  X(Alpha0) X(Alpha1) X(Alpha2) X(Alpha3) X(Alpha4)                                                \
  X(Alpha5) X(Alpha6) X(Alpha7) X(Alpha8) X(Alpha9)                                                \
  X(Space) X(Escape) X(Return) X(Backspace) X(Tab) X(Delete)                                       \
  X(LeftShift) X(RightShift) X(LeftControl) X(RightControl) X(LeftAlt) X(RightAlt)                 \
  X(UpArrow) X(DownArrow) X(LeftArrow) X(RightArrow)

namespace engine {

enum class KeyCode : unsigned char {
#define HELI_ENGINE_KEY_ENUMERATOR(name) name,
  HELI_ENGINE_KEY_CODES(HELI_ENGINE_KEY_ENUMERATOR)
#undef HELI_ENGINE_KEY_ENUMERATOR
};

// Number of enumerators, None included; every KeyCode converts to an index below this.
inline constexpr std::size_t kKeyCodeCount = 0
#define HELI_ENGINE_KEY_COUNT(name) +1
    HELI_ENGINE_KEY_CODES(HELI_ENGINE_KEY_COUNT)
#undef HELI_ENGINE_KEY_COUNT
    ;

// The enumerator's name ("W", "Alpha1"); empty for a value outside the enumeration.
std::string_view KeyName(KeyCode key);

// Exact, case-sensitive match of an enumerator's name ("None" included). Leaves `out` untouched and
// returns false when nothing matches.
bool ParseKeyName(std::string_view name, KeyCode& out);

}  // namespace engine
