#include "web/UrlOptions.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace web {

namespace {

struct Parameter {
  std::string_view name;
  bool flag;
};

constexpr std::array<Parameter, 9> kParameters{{
    {"level", false},
    {"render-scale", false},
    {"autoplay", false},
    {"seed", false},
    {"log-level", false},
    {"seconds", false},
    {"frames", false},
    {"dt", false},
    {"headless", true},
}};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The parser's first line without the program's name: "--level: expected …".
std::string FirstLine(const std::string& message) {
  std::string line = message.substr(0, message.find('\n'));
  constexpr std::string_view kProgram = "heli-rescue: ";
  if (line.rfind(kProgram, 0) == 0) line.erase(0, kProgram.size());
  return line;
}

// "--level=abc" as the address wrote it: "level=abc".
std::string AsWritten(const std::string& argument) {
  return argument.rfind("--", 0) == 0 ? argument.substr(2) : argument;
}

bool Parses(const std::vector<std::string>& args, engine::AppOptions& out, std::string& message) {
  std::vector<const char*> argv;
  argv.reserve(args.size());
  for (const std::string& a : args) argv.push_back(a.c_str());
  out = engine::AppOptions{};
  const engine::ParseResult parsed = engine::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), out);
  if (parsed.kind == engine::ParseResult::Kind::Run) return true;
  message = FirstLine(parsed.message);
  return false;
}

}  // namespace

AddressOptions OptionsFromAddress(const std::vector<std::string>& base, const std::vector<std::string>& arguments,
                                  int sceneCount) {
  AddressOptions result;
  std::vector<std::string> taken = base;
  std::string message;
  for (const std::string& argument : arguments) {
    taken.push_back(argument);
    engine::AppOptions trial;
    if (!Parses(taken, trial, message)) {
      taken.pop_back();
      result.problems.push_back(fmt::format("\"{}\" in the address is left out: {}", AsWritten(argument), message));
    }
  }
  if (!Parses(taken, result.options, message)) {  // only `base` itself can fail here
    result.problems.push_back(message);
    result.options = engine::AppOptions{};
  }
  if (sceneCount >= 0 && result.options.level && *result.options.level >= sceneCount) {
    result.problems.push_back(fmt::format("\"level={}\" in the address is left out: the game's levels are 0 to {}",
                                          *result.options.level, sceneCount - 1));
    result.options.level.reset();
  }
  return result;
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

UrlArguments ArgumentsFromQuery(std::string_view search) {
  if (!search.empty() && search.front() == '?') search.remove_prefix(1);
  // name → value in the order first seen; a repeat replaces the value.
  std::vector<std::pair<const Parameter*, std::string>> taken;
  UrlArguments result;
  while (!search.empty()) {
    const std::size_t amp = search.find('&');
    const std::string_view part = search.substr(0, amp);
    search = amp == std::string_view::npos ? std::string_view() : search.substr(amp + 1);
    if (part.empty()) continue;
    const std::size_t eq = part.find('=');
    const std::string name = PercentDecode(part.substr(0, eq));
    const std::string value = eq == std::string_view::npos ? std::string() : PercentDecode(part.substr(eq + 1));
    const auto known = std::find_if(kParameters.begin(), kParameters.end(),
                                    [&](const Parameter& p) { return p.name == name; });
    if (known == kParameters.end()) {
      result.warnings.push_back("address parameter \"" + name + "\" is not an option of the game: left out");
      continue;
    }
    auto seen = std::find_if(taken.begin(), taken.end(), [&](const auto& t) { return t.first == &*known; });
    if (seen != taken.end()) {
      result.warnings.push_back("address parameter \"" + name + "\" is given more than once: the last value counts");
      seen->second = value;
    } else {
      taken.emplace_back(&*known, value);
    }
  }
  for (const auto& [parameter, value] : taken) {
    const std::string option = "--" + std::string(parameter->name);
    if (parameter->flag) {
      if (value.empty() || value == "1" || value == "true") {
        result.arguments.push_back(option);
      } else if (value != "0" && value != "false") {
        result.warnings.push_back("address parameter \"" + std::string(parameter->name) + "\" takes 1 or 0, not \"" +
                                  value + "\": left out");
      }
    } else {
      result.arguments.push_back(option + "=" + value);
    }
  }
  return result;
}

}  // namespace web
