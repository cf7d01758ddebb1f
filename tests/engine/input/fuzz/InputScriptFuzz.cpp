// libFuzzer target over the input-script parser and the recorder. Any text must either parse or
// give one InputScriptError -- never another exception or a crash -- and what parses, recorded
// again, must parse back to the same events at times never later than the originals and less than
// a microsecond earlier.
//
// ctest runs a short pass (test input_script_fuzz) seeded with the project's content/ folder (its
// .input files) and fuzz/seeds (hide and show lines). A longer run by hand, from the build directory:
//   mkdir -p fuzz-corpus && tests/input_script_fuzzer -max_total_time=1800 fuzz-corpus ../../content
#include "engine/input/InputScript.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace engine;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<InputEvent> events;
  try {
    events = InputScript::Parse(text, "fuzz.input");
  } catch (const InputScriptError& e) {
    Check(std::string_view(e.what()).substr(0, 11) == "fuzz.input:");
    return 0;
  }
  InputRecorder recorder;
  for (const InputEvent& e : events) recorder.Record(e);
  const std::vector<InputEvent> back = InputScript::Parse(recorder.Text(), "recorded");
  Check(back.size() == events.size());
  for (std::size_t i = 0; i < back.size(); ++i) {
    Check(back[i].kind == events[i].kind && back[i].key == events[i].key && back[i].position == events[i].position);
    Check(back[i].time <= events[i].time && back[i].time > events[i].time - 1.000001e-6);
  }
  return 0;
}
