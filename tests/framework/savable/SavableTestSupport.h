#pragma once
// Helpers shared by the savable tests: building records, comparing them entry by entry (floats by
// bit pattern), and an in-memory file interface that counts writes and can be made to fail.
#include "framework/savable/DataSource.h"
#include "framework/savable/FileInterface.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace savable_test {

using namespace Template::Scripts::Savable;
using Bytes = std::vector<std::uint8_t>;

inline Bytes Hex(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

inline Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Appends one entry of type T to a record the way a file would hold it (duplicates allowed).
template <typename T>
void Add(DataSource& d, std::uint16_t id, T value) {
  using F = SavableField<T>;
  if (!(d.*F::Ids)) d.*F::Ids = std::make_shared<std::vector<std::uint16_t>>();
  if (!(d.*F::Values)) d.*F::Values = std::make_shared<std::vector<T>>();
  (d.*F::Ids)->push_back(id);
  (d.*F::Values)->push_back(std::move(value));
  ++(d.*F::Count);
}

template <typename T>
bool SameValue(const T& a, const T& b) {
  if constexpr (std::is_floating_point_v<T>) return std::memcmp(&a, &b, sizeof(T)) == 0;
  else return a == b;
}

// Counts, ids and values equal entry by entry and in order; absent arrays count as empty.
inline void ExpectSameRecord(const DataSource& actual, const DataSource& expected) {
  ForEachSavableType([&]<typename T>() {
    using F = SavableField<T>;
    SCOPED_TRACE(std::string(F::Name));
    const auto ids = [](const DataSource& d) { return d.*F::Ids ? *(d.*F::Ids) : std::vector<std::uint16_t>{}; };
    const auto values = [](const DataSource& d) { return d.*F::Values ? *(d.*F::Values) : std::vector<T>{}; };
    EXPECT_EQ(actual.*F::Count, expected.*F::Count);
    EXPECT_EQ(ids(actual), ids(expected));
    const auto va = values(actual), ve = values(expected);
    ASSERT_EQ(va.size(), ve.size());
    for (std::size_t i = 0; i < va.size(); ++i) EXPECT_TRUE(SameValue(va[i], ve[i])) << "entry " << i;
  });
}

// Every array exactly as long as its count.
inline void ExpectWellFormed(const DataSource& d) {
  ForEachSavableType([&]<typename T>() {
    using F = SavableField<T>;
    SCOPED_TRACE(std::string(F::Name));
    ASSERT_TRUE(d.*F::Ids);
    ASSERT_TRUE(d.*F::Values);
    EXPECT_EQ((d.*F::Ids)->size(), d.*F::Count);
    EXPECT_EQ((d.*F::Values)->size(), d.*F::Count);
  });
}

// In-memory files. Thread-safe: the store reads on the test's thread and writes on its worker.
class FakeFile final : public IFileInterface {
 public:
  void WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes) override {
    std::lock_guard lock(_mutex);
    if (_failuresLeft > 0) {
      --_failuresLeft;
      ++_failedWrites;
      throw std::runtime_error("disk full (test)");
    }
    _files[path] = Bytes(bytes.begin(), bytes.end());
    _history.push_back(_files[path]);
  }
  Bytes ReadBytes(const std::string& path) override {
    std::lock_guard lock(_mutex);
    auto it = _files.find(path);
    return it == _files.end() ? Bytes{} : it->second;
  }

  void Put(const std::string& path, Bytes bytes) {
    std::lock_guard lock(_mutex);
    _files[path] = std::move(bytes);
  }
  bool Exists(const std::string& path) const {
    std::lock_guard lock(_mutex);
    return _files.count(path) > 0;
  }
  std::size_t Writes() const {
    std::lock_guard lock(_mutex);
    return _history.size();
  }
  std::vector<Bytes> History() const {
    std::lock_guard lock(_mutex);
    return _history;
  }
  void FailNextWrites(int n) {
    std::lock_guard lock(_mutex);
    _failuresLeft = n;
  }
  int FailedWrites() const {
    std::lock_guard lock(_mutex);
    return _failedWrites;
  }

 private:
  mutable std::mutex _mutex;
  std::map<std::string, Bytes> _files;
  std::vector<Bytes> _history;
  int _failuresLeft = 0;
  int _failedWrites = 0;
};

}  // namespace savable_test
