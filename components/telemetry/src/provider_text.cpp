/*
 * Turns session info and telemetry errors into log text, spelling the game and the error kind as
 * their enumerator names.
 */
#include "provider_text.hpp"

#include <string_view>

#include <fmt/format.h>

namespace telemetry::provider_text {
namespace {

std::string_view variant_name(Game game) {
  switch (game) {
    case Game::AssettoCorsa: return "AssettoCorsa";
    case Game::AssettoCorsaCompetizione: return "AssettoCorsaCompetizione";
    case Game::AssettoCorsaEvo: return "AssettoCorsaEvo";
    case Game::IRacing: return "IRacing";
    case Game::F1_24: return "F1_24";
  }
  // Reached only for a value outside the listed enumerators, which is then shown as Unknown
  // instead of failing.
  return "Unknown";
}

std::string_view variant_name(TelemetryErrorKind kind) {
  switch (kind) {
    case TelemetryErrorKind::ClientGoneAway: return "ClientGoneAway";
    case TelemetryErrorKind::TelemetryReadError: return "TelemetryReadError";
  }
  return "Unknown";
}

}  // namespace

std::string debug(const SessionInfo& info) {
  // Doubled braces are fmt's escape for literal braces, so the output keeps the struct-like braces
  // around the fields.
  return fmt::format("SessionInfo {{ game: {}, telemetry_version: {} }}", variant_name(info.game),
                     info.telemetry_version);
}

std::string display(const TelemetryError& error) {
  return fmt::format("{} - {}", variant_name(error.kind), error.message);
}

}  // namespace telemetry::provider_text
