#pragma once
// List (std::vector) and queue helpers: random picks, moving an element, shuffling, and stable
// sorts of points and of scene objects by distance.
//
// Random picks draw from the engine's shared generator (seeded per run, so a headless run repeats).
// ShuffleList makes a new generator for every call, seeded from two draws of the shared one: the
// shuffle is independent of later draws yet the same in every run with the same seed.
// Caller errors (an empty list for a random pick, an index out of range, an item not in the list)
// throw std::out_of_range before anything changes.
#include "engine/core/Math.h"
#include "engine/core/Random.h"

#include <algorithm>
#include <cstddef>
#include <queue>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace PellarUtils::ExtensionMethods {

class ListExtensionMethods {
 public:
  ListExtensionMethods() = delete;
  using Vector3 = engine::Vector3;

  // The element at an index drawn uniformly from 0 to count − 1.
  template <typename T>
  static T& GetRandomItem(std::vector<T>& list) {
    return list.at(RandomIndex(list.size()));
  }
  template <typename T>
  static const T& GetRandomItem(const std::vector<T>& list) {
    return list.at(RandomIndex(list.size()));
  }
  // Draws an index the same way, removes that element and returns it.
  template <typename T>
  static T RemoveRandomItem(std::vector<T>& list) {
    const std::size_t i = RandomIndex(list.size());
    T item = std::move(list.at(i));
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    return item;
  }

  // Takes the element out of oldIndex and inserts it at newIndex − 1 when newIndex > oldIndex,
  // else at newIndex: Move([A, B, C, D], 0, 2) gives [B, A, C, D]; Move(…, 3, 1) gives [A, D, B, C].
  template <typename T>
  static std::vector<T>& Move(std::vector<T>& list, int oldIndex, int newIndex) {
    const int count = static_cast<int>(list.size());
    const int at = newIndex > oldIndex ? newIndex - 1 : newIndex;
    if (oldIndex < 0 || oldIndex >= count || at < 0 || at > count - 1)
      throw std::out_of_range("ListExtensionMethods::Move: index out of range");
    T item = std::move(list[static_cast<std::size_t>(oldIndex)]);
    list.erase(list.begin() + oldIndex);
    list.insert(list.begin() + at, std::move(item));
    return list;
  }
  // The same with oldIndex = the first index of `item`. (For a list of int, Move(list, a, b) is
  // the index form.)
  template <typename T>
    requires(!std::is_same_v<T, int>)
  static std::vector<T>& Move(std::vector<T>& list, const T& item, int newIndex) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) throw std::out_of_range("ListExtensionMethods::Move: item not in the list");
    return Move(list, static_cast<int>(it - list.begin()), newIndex);
  }

  // Fisher–Yates from the end: for n from count down to 2, j uniform in 0 … n − 1, swap j and n − 1.
  template <typename T>
  static std::vector<T>& ShuffleList(std::vector<T>& list) {
    engine::RandomGenerator rng = NewGenerator();
    for (std::size_t n = list.size(); n > 1; --n) {
      const auto j = static_cast<std::size_t>(rng.Range(0, static_cast<int>(n)));
      using std::swap;
      swap(list[j], list[n - 1]);
    }
    return list;
  }

  // A new list of the objects (GameObject* or Ref<GameObject>, all live) by ascending distance of
  // their positions from `mesureFrom`; equal distances keep their order, a distance that is not a
  // number sorts first.
  template <typename P>
  static std::vector<P> SortByDistance(const std::vector<P>& objects, const Vector3& mesureFrom) {
    std::vector<std::pair<float, std::size_t>> keys;
    keys.reserve(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i)
      keys.emplace_back(glm::length(objects[i]->transform().position() - mesureFrom), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return KeyLess(a.first, b.first); });
    std::vector<P> out;
    out.reserve(objects.size());
    for (const auto& k : keys) out.push_back(objects[k.second]);
    return out;
  }

  // By ascending x, y or z; equal keys keep their order (not-a-number sorts first, as in the
  // distance sort). The argument is never changed; a list of
  // fewer than two points comes back as it is.
  static std::vector<Vector3> SortListV3X(const std::vector<Vector3>& data) { return SortedBy(data, 0); }
  static std::vector<Vector3> SortListV3Y(const std::vector<Vector3>& data) { return SortedBy(data, 1); }
  static std::vector<Vector3> SortListV3Z(const std::vector<Vector3>& data) { return SortedBy(data, 2); }

 private:
  // A strict order on floats with not-a-number below every number.
  static bool KeyLess(float a, float b) { return a != a ? b == b : a < b; }
  // Uniform in 0 … count − 1 from the shared generator; count 0 gives 0 (an index `at` refuses).
  static std::size_t RandomIndex(std::size_t count) {
    return static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(count)));
  }
  static engine::RandomGenerator NewGenerator();
  static std::vector<Vector3> SortedBy(const std::vector<Vector3>& data, int axis);
};

class QueueExtensionMethods {
 public:
  QueueExtensionMethods() = delete;

  // Enqueues every element of `list`, in list order, behind what `queue` holds.
  template <typename T>
  static std::queue<T>& ToQueue(std::queue<T>& queue, const std::vector<T>& list) {
    for (const T& item : list) queue.push(item);
    return queue;
  }
};

}  // namespace PellarUtils::ExtensionMethods
