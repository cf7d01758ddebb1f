#pragma once
// The savable store's in-memory record: for each of the seven value types a count, an id array and a
// value array of exactly that length, entry i of the values stored under entry i of the ids.
//
// Arrays are held by shared pointer, so a copy of the record shares its arrays with the original.
// Inserting or deleting an entry builds new arrays and replaces both pointers; changing the value of
// an existing id writes into the value array (the store first gives it a private array when a copy
// may still be reading the old one, see SavableAPI). A null pointer is an absent array and reads as
// an empty one.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Template::Scripts::Savable {

template <typename T>
using SavableArray = std::shared_ptr<std::vector<T>>;

// The 16-bit count fields cap every type at this many entries.
inline constexpr std::size_t kMaxEntriesPerType = 65535;

struct DataSource {
  std::uint16_t CountInts = 0;
  std::uint16_t CountUInts = 0;
  std::uint16_t CountLong = 0;
  std::uint16_t CountULong = 0;
  std::uint16_t CountFloat = 0;
  std::uint16_t CountDouble = 0;
  std::uint16_t CountString = 0;
  SavableArray<std::uint16_t> IntIds;
  SavableArray<std::int32_t> Ints;
  SavableArray<std::uint16_t> UIntIds;
  SavableArray<std::uint32_t> UInts;
  SavableArray<std::uint16_t> LongIds;
  SavableArray<std::int64_t> Longs;
  SavableArray<std::uint16_t> ULongIds;
  SavableArray<std::uint64_t> ULongs;
  SavableArray<std::uint16_t> FloatIds;
  SavableArray<float> Floats;
  SavableArray<std::uint16_t> DoubleIds;
  SavableArray<double> Doubles;
  SavableArray<std::uint16_t> StringIds;
  SavableArray<std::string> Strings;
};

// Where each value type lives in the record, so that code over "one type's count, ids and values"
// is written once. Index is the type's section position in the save file.
template <typename T>
struct SavableField;

#define HELI_SAVABLE_FIELD(TYPE, INDEX, NAME, COUNT, IDS, VALUES)          \
  template <>                                                              \
  struct SavableField<TYPE> {                                              \
    static constexpr std::size_t Index = INDEX;                            \
    static constexpr std::string_view Name = NAME;                         \
    static constexpr auto Count = &DataSource::COUNT;                      \
    static constexpr auto Ids = &DataSource::IDS;                          \
    static constexpr auto Values = &DataSource::VALUES;                    \
  };

HELI_SAVABLE_FIELD(std::int32_t, 0, "int", CountInts, IntIds, Ints)
HELI_SAVABLE_FIELD(std::uint32_t, 1, "uint", CountUInts, UIntIds, UInts)
HELI_SAVABLE_FIELD(std::int64_t, 2, "long", CountLong, LongIds, Longs)
HELI_SAVABLE_FIELD(std::uint64_t, 3, "ulong", CountULong, ULongIds, ULongs)
HELI_SAVABLE_FIELD(float, 4, "float", CountFloat, FloatIds, Floats)
HELI_SAVABLE_FIELD(double, 5, "double", CountDouble, DoubleIds, Doubles)
HELI_SAVABLE_FIELD(std::string, 6, "string", CountString, StringIds, Strings)

#undef HELI_SAVABLE_FIELD

inline constexpr std::size_t kSavableTypeCount = 7;

// Calls f.template operator()<T>() for the seven value types in file section order.
template <typename F>
void ForEachSavableType(F&& f) {
  f.template operator()<std::int32_t>();
  f.template operator()<std::uint32_t>();
  f.template operator()<std::int64_t>();
  f.template operator()<std::uint64_t>();
  f.template operator()<float>();
  f.template operator()<double>();
  f.template operator()<std::string>();
}

}  // namespace Template::Scripts::Savable
