#include "game/bot/Outcome.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace Project::Scripts::Bot {

namespace {
constexpr std::string_view kPrefix = "# outcome: ";
}

std::string_view Outcome::Name(Kind kind) {
  switch (kind) {
    case Kind::Win: return "win";
    case Kind::Lose: return "lose";
    case Kind::None: break;
  }
  return "none";
}

std::string Outcome::Note() const { return fmt::format("outcome: {} {} at {:.3f} s", Name(kind), scene, time); }

std::string Outcome::Describe() const {
  switch (kind) {
    case Kind::Win: return fmt::format("won {} at {:.3f} s", scene, time);
    case Kind::Lose: return fmt::format("lost {} at {:.3f} s", scene, time);
    case Kind::None: break;
  }
  return fmt::format("did not end {} by {:.3f} s", scene, time);
}

std::optional<Outcome> ParseOutcomeNote(std::string_view text) {
  std::vector<Outcome> all = ParseOutcomeNotes(text);
  if (all.empty()) return std::nullopt;
  return all.back();
}

std::vector<Outcome> ParseOutcomeNotes(std::string_view text) {
  std::vector<Outcome> all;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, kPrefix.size()) != kPrefix) continue;
    line.remove_prefix(kPrefix.size());
    // "<kind> <scene> at <seconds> s"
    const std::size_t space = line.find(' ');
    const std::size_t at = line.rfind(" at ");
    if (space == std::string_view::npos || at == std::string_view::npos || at < space) continue;
    Outcome o;
    const std::string_view kind = line.substr(0, space);
    if (kind == "win") o.kind = Outcome::Kind::Win;
    else if (kind == "lose") o.kind = Outcome::Kind::Lose;
    else if (kind == "none") o.kind = Outcome::Kind::None;
    else continue;
    o.scene = std::string(line.substr(space + 1, at - space - 1));
    std::string_view seconds = line.substr(at + 4);
    if (seconds.size() < 2 || seconds.substr(seconds.size() - 2) != " s") continue;
    seconds.remove_suffix(2);
    const auto [ptr, ec] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), o.time);
    if (ec != std::errc{} || ptr != seconds.data() + seconds.size() || !std::isfinite(o.time)) continue;
    all.push_back(std::move(o));
  }
  return all;
}

}  // namespace Project::Scripts::Bot
