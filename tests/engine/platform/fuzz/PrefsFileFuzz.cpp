// libFuzzer target over the preferences file reader. Any text must read without an exception or a
// crash, as a store of int, float and string values (the keys whose values could not be read
// dropped and named in the problem); a store read must come back unchanged, with no problem, when
// written out as the store writes it and read again.
//
// ctest runs a short pass (test prefs_file_fuzz) seeded with tests/engine/platform/fuzz/seeds and
// the project's content/ folder (JSON of other shapes). A longer run by hand, from the build
// directory:
//   mkdir -p fuzz-corpus && tests/prefs_file_fuzzer -max_total_time=1800 fuzz-corpus \
//       ../../tests/engine/platform/fuzz/seeds
#include "engine/platform/PrefsFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace engine::platform;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string problem;
  const nlohmann::json values = ParsePrefsText(text, problem);
  Check(values.is_object());
  for (const auto& item : values.items())
    Check(item.value().is_number_integer() || item.value().is_number_float() || item.value().is_string());
  // Keys and strings came from valid JSON text, so they dump; a dump reads back as the same store.
  std::string again;
  const nlohmann::json back = ParsePrefsText(values.dump(2) + "\n", again);
  Check(again.empty() && back == values);
  return 0;
}
