#pragma once
// The four array operations through which every store operation reads and changes one type's count,
// id array and value array. Lookups scan linearly; an insertion or a deletion builds new arrays and
// replaces both pointers (arrays already shared with a copy of the record stay whole); changing the
// value of an existing id writes into the value array in place.
//
// Ids normally occur once per type. A damaged file can hold an id twice: GetValue and Update then use
// the first occurrence, Delete removes the last.
#include "framework/savable/ByteReaders.h"
#include "framework/savable/DataSource.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Template::Scripts::Savable {

// Thrown when a new id would be the 65,536th entry of its type; the arrays are left unchanged.
class SavableCapacityError : public std::length_error {
 public:
  explicit SavableCapacityError(std::uint16_t id)
      : std::length_error("savable store: cannot add id " + std::to_string(id) + ": this type already holds " +
                          std::to_string(kMaxEntriesPerType) + " entries, the most a save file can state") {}
};

class SavableAPIUtils {
 public:
  // A new array of `count` values, read in index order.
  template <typename T>
  static SavableArray<T> Create(std::uint16_t count, IByteReader<T>& reader) {
    auto out = std::make_shared<std::vector<T>>();
    out->reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) out->push_back(reader.Read());
    return out;
  }

  // Stores `value` under `id`: in place at the first matching entry among the first `count`, else
  // appended as a new last entry (new arrays, count + 1). Throws SavableCapacityError instead of
  // adding a 65,536th entry.
  template <typename T>
  static void Update(std::uint16_t& count, SavableArray<std::uint16_t>& ids, SavableArray<T>& array,
                     std::uint16_t id, const T& value) {
    const std::size_t n = UsableEntries(count, ids, array);
    for (std::size_t i = 0; i < n; ++i) {
      if ((*ids)[i] == id) {
        (*array)[i] = value;
        return;
      }
    }
    if (n >= kMaxEntriesPerType) throw SavableCapacityError(id);
    auto newIds = std::make_shared<std::vector<std::uint16_t>>();
    auto newValues = std::make_shared<std::vector<T>>();
    newIds->reserve(n + 1);
    newValues->reserve(n + 1);
    if (n > 0) {
      newIds->assign(ids->begin(), ids->begin() + static_cast<std::ptrdiff_t>(n));
      newValues->assign(array->begin(), array->begin() + static_cast<std::ptrdiff_t>(n));
    }
    newIds->push_back(id);
    newValues->push_back(value);
    ids = std::move(newIds);
    array = std::move(newValues);
    count = static_cast<std::uint16_t>(n + 1);
  }

  // Removes the last entry of `id`, if any (new arrays, the others keep their order).
  template <typename T>
  static void Delete(SavableArray<std::uint16_t>& ids, SavableArray<T>& array, std::uint16_t& countArray,
                     std::uint16_t id) {
    if (!ids) return;
    auto it = std::find(ids->rbegin(), ids->rend(), id);
    if (it == ids->rend()) return;
    const std::size_t index = static_cast<std::size_t>(ids->rend() - it) - 1;
    auto newIds = std::make_shared<std::vector<std::uint16_t>>(*ids);
    newIds->erase(newIds->begin() + static_cast<std::ptrdiff_t>(index));
    auto newValues = array ? std::make_shared<std::vector<T>>(*array) : std::make_shared<std::vector<T>>();
    if (index < newValues->size()) newValues->erase(newValues->begin() + static_cast<std::ptrdiff_t>(index));
    countArray = static_cast<std::uint16_t>(ids->size() - 1);
    ids = std::move(newIds);
    array = std::move(newValues);
  }

  // The value of the first entry of `id`. An absent id gets `defaultValue` stored under it (a new last
  // entry) and returns it; when the type is full the default is returned without being stored.
  template <typename T>
  static T GetValue(std::uint16_t& count, SavableArray<std::uint16_t>& ids, SavableArray<T>& array,
                    std::uint16_t id, const T& defaultValue) {
    if (ids) {
      auto it = std::find(ids->begin(), ids->end(), id);
      if (it != ids->end()) {
        const auto index = static_cast<std::size_t>(it - ids->begin());
        if (array && index < array->size()) return (*array)[index];
      }
    }
    if (UsableEntries(count, ids, array) >= kMaxEntriesPerType) return defaultValue;
    Update(count, ids, array, id, defaultValue);
    return defaultValue;
  }

  // Whether the id has an entry among the first `count` (the entry Update would change in place).
  template <typename T>
  static bool Contains(std::uint16_t count, const SavableArray<std::uint16_t>& ids, const SavableArray<T>& array,
                       std::uint16_t id) {
    const std::size_t n = UsableEntries(count, ids, array);
    return n > 0 && std::find(ids->begin(), ids->begin() + static_cast<std::ptrdiff_t>(n), id) !=
                        ids->begin() + static_cast<std::ptrdiff_t>(n);
  }

 private:
  // Entries that both arrays really hold; equal to count in every record the store builds, smaller
  // only for a hand-built record whose arrays are absent or short.
  template <typename T>
  static std::size_t UsableEntries(std::uint16_t count, const SavableArray<std::uint16_t>& ids,
                                   const SavableArray<T>& array) {
    std::size_t n = count;
    n = std::min(n, ids ? ids->size() : 0);
    n = std::min(n, array ? array->size() : 0);
    return n;
  }
};

}  // namespace Template::Scripts::Savable
