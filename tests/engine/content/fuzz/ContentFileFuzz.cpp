// libFuzzer target over the content file reader (the JSON every scene, template, asset and
// project.json goes through). Any text must either parse or give one ContentError naming the file
// -- never another exception, a crash or a stack overflow -- and a parsed document must know where
// every one of its values starts.
//
// ctest runs a short pass (test content_file_fuzz) seeded with the project's content/ folder. A
// longer run by hand, from the build directory:
//   mkdir -p fuzz-corpus && tests/content_file_fuzzer -max_total_time=1800 fuzz-corpus ../../content
#include "engine/content/ContentError.h"
#include "engine/content/Json.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace engine::content;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckPositions(const Document& doc, const Json& value) {
  Check(doc.PositionOf(value).known());
  Check(doc.KeyPositionOf(value).known());
  if (value.is_object() || value.is_array())
    for (const Json& child : value) CheckPositions(doc, child);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    auto doc = Document::Parse(text, "content/fuzz.json");
    CheckPositions(*doc, doc->root());  // the depth limit bounds this recursion too
  } catch (const ContentError& e) {
    Check(std::string_view(e.what()).substr(0, 18) == "content/fuzz.json:");
  }
  return 0;
}
