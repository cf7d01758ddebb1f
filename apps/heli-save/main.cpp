// heli-save: inspects and edits a savable store's save file.
//
//   heli-save dump FILE                  every entry as JSON, in file order
//   heli-save set FILE TYPE ID VALUE     store one value, wait until the file holds it
//   heli-save delete FILE TYPE ID        delete one entry, wait until the file is rewritten
//
// TYPE is int, uint, long, ulong, float, double or string; ID is 0..65535. Dumping a missing file is
// an error (exit 1); set and delete make the file.
// Numbers print so that they parse back to the same bits; the float values NaN and infinities,
// which JSON has no numbers for, print (and are accepted by set) as "nan", "inf" and "-inf".
// Exit codes: 0 done, 1 the file could not be read or written (dump: it is missing, is not a regular
// file or is over the save file size limit), or (dump) is damaged: its counts run past its data,
// which the dump still shows as the store would read it; 2 bad arguments.
#include "engine/app/Version.h"
#include "framework/savable/FileInterface.h"
#include "framework/savable/SavableAPI.h"
#include "framework/savable/SavableAPIUtils.h"
#include "framework/savable/SaveFile.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

using namespace Template::Scripts::Savable;
using Json = nlohmann::ordered_json;

constexpr const char* kUsage =
    "usage: heli-save dump FILE\n"
    "       heli-save set FILE TYPE ID VALUE\n"
    "       heli-save delete FILE TYPE ID\n"
    "       heli-save --version\n"
    "TYPE: int, uint, long, ulong, float, double, string; ID: 0..65535\n";

struct UsageError {
  std::string message;
};

int Usage(const std::string& message) {
  std::fprintf(stderr, "heli-save: %s\n%s", message.c_str(), kUsage);
  return 2;
}

template <typename T>
Json FloatJson(T value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  if constexpr (std::is_same_v<T, float>) {
    // The shortest text of the float, when reading it as a double and narrowing gives the same
    // float back; else the exact double value of the float.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    double wide = 0;
    std::from_chars(text, end, wide);
    const float back = static_cast<float>(wide);
    if (std::memcmp(&back, &value, sizeof value) == 0) return wide;
    return static_cast<double>(value);
  } else {
    return value;
  }
}

int Dump(const std::string& path) {
  DataSource data;
  std::size_t missing = 0;
  try {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::status(path, ec))) {
      std::fprintf(stderr, "heli-save: %s: no such file\n", path.c_str());
      return 1;
    }
    SystemReadFileInterface files;
    missing = ReadSaveFile(files.ReadBytes(path), data);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "heli-save: %s\n", e.what());
    return 1;
  }
  std::vector<Json> entries;
  ForEachSavableType([&]<typename T>() {
    using F = SavableField<T>;
    for (std::size_t i = 0; i < data.*F::Count; ++i) {
      Json entry;
      entry["type"] = F::Name;
      entry["id"] = (*(data.*F::Ids))[i];
      const T& value = (*(data.*F::Values))[i];
      if constexpr (std::is_floating_point_v<T>) entry["value"] = FloatJson(value);
      else entry["value"] = value;
      entries.push_back(std::move(entry));
    }
  });
  std::string out = "[";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    out += i == 0 ? "\n  " : ",\n  ";
    out += entries[i].dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  out += entries.empty() ? "]\n" : "\n]\n";
  std::fputs(out.c_str(), stdout);
  if (missing > 0) {
    // Dumped as the store would read it, but a script must not take it for a good file.
    std::fprintf(stderr, "heli-save: %s is damaged: its data ran out before %zu value%s (read as 0 or empty)\n",
                 path.c_str(), missing, missing == 1 ? "" : "s");
    return 1;
  }
  return 0;
}

using Value = std::variant<std::int32_t, std::uint32_t, std::int64_t, std::uint64_t, float, double, std::string>;

const char* const kTypeNames[] = {"int", "uint", "long", "ulong", "float", "double", "string"};

std::optional<std::size_t> ParseType(std::string_view text) {
  for (std::size_t i = 0; i < std::size(kTypeNames); ++i)
    if (text == kTypeNames[i]) return i;
  return std::nullopt;
}

template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
  if constexpr (std::is_floating_point_v<T>) {
    if (text == "nan") return std::numeric_limits<T>::quiet_NaN();
    if (text == "inf") return std::numeric_limits<T>::infinity();
    if (text == "-inf") return -std::numeric_limits<T>::infinity();
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' || text[0] == '.'))
      return std::nullopt;
  }
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if constexpr (std::is_floating_point_v<T>)
    if (!std::isfinite(value)) return std::nullopt;  // "infinity", "nan(...)": only the three spellings above
  return value;
}

Value ParseValue(std::size_t type, std::string_view text) {
  const auto need = [&](auto parsed) {
    const std::string name = kTypeNames[type];
    const char* article = name == "int" ? "an" : "a";  // "a uint", "a ulong"
    if (!parsed) throw UsageError{"not " + std::string(article) + " " + name + " value: '" + std::string(text) + "'"};
    return Value(*parsed);
  };
  switch (type) {
    case 0: return need(ParseNumber<std::int32_t>(text));
    case 1: return need(ParseNumber<std::uint32_t>(text));
    case 2: return need(ParseNumber<std::int64_t>(text));
    case 3: return need(ParseNumber<std::uint64_t>(text));
    case 4: return need(ParseNumber<float>(text));
    case 5: return need(ParseNumber<double>(text));
    default: return Value(std::string(text));
  }
}

// Makes one change through the store and waits until the file holds it.
template <typename Change>
int Edit(const std::string& path, Change&& change) {
  try {
    SavableAPI store(SavableContext{path}, std::make_shared<SystemReadFileInterface>());
    change(store);
    store.Thread().RunPassNow(std::chrono::seconds(5));
    std::string error;
    const auto result = store.Thread().WaitForWrite(store.SavedTimes(), std::chrono::seconds(30), &error);
    store.Dispose();
    if (result == SavableThread::WaitResult::Written) return 0;
    std::fprintf(stderr, "heli-save: cannot write %s: %s\n", path.c_str(),
                 result == SavableThread::WaitResult::Failed ? error.c_str() : "timed out");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "heli-save: %s\n", e.what());
  }
  return 1;
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError{"no command"};
  const std::string& command = args[0];
  if (command == "-h" || command == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("heli-save %s\n", engine::kVersion);
    return 0;
  }
  const auto expect = [&](std::size_t n) {
    if (args.size() != n)
      throw UsageError{"'" + command + "' takes " + std::to_string(n - 1) + (n - 1 == 1 ? " argument" : " arguments") +
                       ", got " + std::to_string(args.size() - 1)};
  };
  if (command == "dump") {
    expect(2);
    return Dump(args[1]);
  }
  if (command != "set" && command != "delete") throw UsageError{"unknown command '" + command + "'"};
  expect(command == "set" ? 5 : 4);
  const std::string& path = args[1];
  const auto type = ParseType(args[2]);
  if (!type) throw UsageError{"unknown type '" + args[2] + "'"};
  const auto id = ParseNumber<std::uint16_t>(args[3]);
  if (!id) throw UsageError{"not an id (0..65535): '" + args[3] + "'"};

  if (command == "set") {
    const Value value = ParseValue(*type, args[4]);
    return Edit(path, [&](SavableAPI& store) {
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int32_t>) store.SaveInt(*id, v);
            else if constexpr (std::is_same_v<T, std::uint32_t>) store.SaveUInt(*id, v);
            else if constexpr (std::is_same_v<T, std::int64_t>) store.SaveLong(*id, v);
            else if constexpr (std::is_same_v<T, std::uint64_t>) store.SaveULong(*id, v);
            else if constexpr (std::is_same_v<T, float>) store.SaveFloat(*id, v);
            else if constexpr (std::is_same_v<T, double>) store.SaveDouble(*id, v);
            else store.SaveString(*id, v);
          },
          value);
    });
  }
  return Edit(path, [&](SavableAPI& store) {
    switch (*type) {
      case 0: store.DeleteInt(*id); break;
      case 1: store.DeleteUInt(*id); break;
      case 2: store.DeleteLong(*id); break;
      case 3: store.DeleteULong(*id); break;
      case 4: store.DeleteFloat(*id); break;
      case 5: store.DeleteDouble(*id); break;
      default: store.DeleteString(*id); break;
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& e) {
    return Usage(e.message);
  }
}
