#pragma once
// The injection markers of a field, as they are written in a class's field table:
//   HELI_FIELD(MoneyExample, _moneySystem, DI::In)
//   HELI_FIELD(Example, _canvas, DI::GetChild)
// They are the Marker bits of the engine's field tables; a field may carry several (In | Get).
// Priority when several apply: In, then Get, then GetChild, then Find (GeneralInstaller).
//   In        the first registry entry whose dynamic type is exactly the field's declared type;
//   Get       the first component of the declared type on the behaviour's own object;
//   GetChild  the same on the own object or any descendant, inactive ones included;
//   Find      the first component of the declared type on an active object of the loaded scenes.
#include "engine/content/FieldTable.h"

namespace Template::Scripts::DI {

using engine::content::Marker;
inline constexpr Marker In = Marker::In;
inline constexpr Marker Get = Marker::Get;
inline constexpr Marker GetChild = Marker::GetChild;
inline constexpr Marker Find = Marker::Find;

}  // namespace Template::Scripts::DI
