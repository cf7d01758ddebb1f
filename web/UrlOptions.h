#pragma once
// The page's address as command-line arguments: `?level=1&autoplay=win` runs as
// `heli-rescue --level=1 --autoplay=win`, so the browser build takes the same options, checked by
// the same parser, as the native game.
//
// Only these parameters are taken: level, render-scale, autoplay, seed, log-level, seconds,
// frames, dt and headless (a flag: present, empty, "1" or "true"; "0" or "false" leave it off). Each value is
// percent-decoded ('+' is a space) and passed glued to its option (`--level=VALUE`), so a value can
// never become an option of its own. Other parameters (a link's tracking tags) are left out with a
// warning; a parameter given twice counts once, its last value, with a warning.
#include "engine/app/Options.h"

#include <string>
#include <string_view>
#include <vector>

namespace web {

struct UrlArguments {
  std::vector<std::string> arguments;  // after the program name, in the order of the address
  std::vector<std::string> warnings;   // one line for each parameter left out
};

// `search` is location.search, with or without its leading '?'.
UrlArguments ArgumentsFromQuery(std::string_view search);

// The options a page starts with: `base` (the program name, the data directory) and then each of
// the address's arguments that the game's command line takes, in order. An argument the parser
// refuses — on its own or beside those taken before it — is left out, as is a level outside the
// build's `sceneCount` scenes (< 0: not checked); each leaves one line in `problems`, and the game
// starts as if it had not been given (a level left out: the build's first scene).
struct AddressOptions {
  engine::AppOptions options;
  std::vector<std::string> problems;
};
AddressOptions OptionsFromAddress(const std::vector<std::string>& base, const std::vector<std::string>& arguments,
                                  int sceneCount);

// %XX and '+' decoded; a '%' not followed by two hex digits stays as it is.
std::string PercentDecode(std::string_view text);

}  // namespace web
