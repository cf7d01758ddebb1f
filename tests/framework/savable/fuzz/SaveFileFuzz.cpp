// libFuzzer target over the save-file reader. Any byte string must read without failing and without
// reading past its end (libFuzzer hands over a heap buffer of exactly the input's size, and
// AddressSanitizer traps any read beyond it); every array must be exactly as long as its count and
// every string valid UTF-8; and the record read must come back unchanged from write-then-read, with
// a file of 256 * 2^k bytes. The array operations are then run over the (possibly duplicated) ids.
//
// ctest runs a short pass (test save_file_fuzz). A longer run by hand, from the build directory:
//   mkdir -p fuzz-corpus && tests/framework/save_file_fuzzer -max_total_time=1800 -jobs=2 -workers=2 \
//       fuzz-corpus ../../tests/framework/savable/fuzz/seeds
// (seeds: the source tree's tests/framework/savable/fuzz/seeds; new finds go into fuzz-corpus).
#include "framework/savable/SavableAPIUtils.h"
#include "framework/savable/SaveFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>

using namespace Template::Scripts::Savable;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

template <typename T>
bool SameValues(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return false;
  if constexpr (std::is_floating_point_v<T>) {
    return a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
  } else {
    return a == b;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DataSource record;
  ReadSaveFile(std::span<const std::uint8_t>(data, size), record);

  ForEachSavableType([&]<typename T>() {
    using F = SavableField<T>;
    Check(record.*F::Ids && record.*F::Values);
    Check((record.*F::Ids)->size() == record.*F::Count && (record.*F::Values)->size() == record.*F::Count);
    if constexpr (std::is_same_v<T, std::string>)
      for (const std::string& s : *(record.*F::Values)) Check(IsValidUtf8(s));
  });

  const std::vector<std::uint8_t> file = WriteSaveFile(record);
  Check(file.size() >= 256 && (file.size() & (file.size() - 1)) == 0);
  DataSource back;
  ReadSaveFile(file, back);
  ForEachSavableType([&]<typename T>() {
    using F = SavableField<T>;
    Check(back.*F::Count == record.*F::Count);
    Check(*(back.*F::Ids) == *(record.*F::Ids));
    Check(SameValues(*(back.*F::Values), *(record.*F::Values)));
  });

  // The array operations over whatever ids the data held.
  if (record.CountInts > 0 && size > 0) {
    const std::uint16_t id = (*record.IntIds)[data[0] % record.CountInts];
    const std::int32_t first = SavableAPIUtils::GetValue(record.CountInts, record.IntIds, record.Ints, id, 1);
    SavableAPIUtils::Update(record.CountInts, record.IntIds, record.Ints, id,
                            static_cast<std::int32_t>(static_cast<std::uint32_t>(first) + 1u));
    SavableAPIUtils::Delete(record.IntIds, record.Ints, record.CountInts, id);
    Check(record.IntIds->size() == record.CountInts && record.Ints->size() == record.CountInts);
  }
  return 0;
}
