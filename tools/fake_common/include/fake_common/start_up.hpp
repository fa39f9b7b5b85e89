#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "fake_common/flags.hpp"

namespace fake_common {

// Reads a fake game's command line ("--flag value" pairs) into `Options`, starting from its
// defaults: `take(options, flag, value)` answers whether it took the pair. Prints `usage` on
// standard error and answers none when a pair is refused.
template <typename Options, typename Take>
std::optional<Options> parse_options(int argc, char** argv, std::string_view usage, Take take) {
  Options options;
  const auto accept = [&](std::string_view flag, std::string_view value) {
    return take(options, flag, value);
  };
  if (for_each_flag(argc, argv, accept)) return options;
  std::fwrite(usage.data(), 1, usage.size(), stderr);
  return std::nullopt;
}

// Loads the recording at `path` into `feed` with `load` (which answers the feed or an error text)
// when a path was given. Prints "GAME: ERROR" on standard error and answers false when it cannot.
template <typename Feed, typename Load>
bool load_recording(std::string_view game, const std::string& path, Load load,
                    std::optional<Feed>& feed) {
  if (path.empty()) return true;
  auto loaded = load(path);
  if (!loaded) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(game.size()), game.data(),
                 loaded.error().c_str());
    return false;
  }
  feed = std::move(*loaded);
  return true;
}

}  // namespace fake_common
