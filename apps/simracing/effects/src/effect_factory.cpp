/*
 * Builds effect lists from preset entries. effect_factories maps each preset effect name to a
 * factory, and build_effects parses each entry's zone names, looks up its factory and appends
 * whatever that factory makes. The road feel and wheel slip factories split one entry's zones into
 * several effects, by axle and by wheel, using substrings of the lower-cased zone names. The other
 * factories make a single effect with fixed engine or gear-shift settings. Wheel-slip thresholds
 * come from the entry's text customizations, with a warning and a default when a value is missing
 * or bad.
 */
#include "effects/effect_factory.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "effects/abs_effect.hpp"
#include "effects/engine_effect.hpp"
#include "effects/gear_shift_effect.hpp"
#include "effects/road_feel_effect.hpp"
#include "effects/wheel_slip_effect.hpp"
#include "effects/zones.hpp"
#include "logging/targets.hpp"

namespace effects {
namespace {

constexpr float engine_idle_rpm = 1700.0F;
constexpr float engine_max_rpm = 8000.0F;
constexpr GearShiftParams gear_shift_params{
    .upshift_ms = 120, .downshift_ms = 200, .frequency = 38.0F};

// Lower-cases only A–Z and leaves every other byte unchanged.
std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Only the preset's relative gain is used; the rpm range is always 1700–8000, whatever the preset
// holds.
EffectList engine_factory(ZoneList zones, float seat_gain, float backrest_gain,
                          std::uint32_t sample_rate, const UiEffect& effect) {
  EffectList list;
  list.push_back(std::make_unique<Engine>(std::move(zones), seat_gain, backrest_gain,
                                          effect.relative_gain, sample_rate, engine_idle_rpm,
                                          engine_max_rpm));
  return list;
}

EffectList abs_factory(ZoneList zones, float seat_gain, float backrest_gain,
                       std::uint32_t sample_rate, const UiEffect& effect) {
  EffectList list;
  list.push_back(std::make_unique<Abs>(std::move(zones), seat_gain, backrest_gain,
                                       effect.relative_gain, sample_rate));
  return list;
}

// Always uses the fixed 120 ms upshift, 200 ms downshift and 38 Hz settings.
EffectList gear_shift_factory(ZoneList zones, float seat_gain, float backrest_gain,
                              std::uint32_t sample_rate, const UiEffect& effect) {
  EffectList list;
  list.push_back(new_gear_shift(std::move(zones), seat_gain, backrest_gain, effect.relative_gain,
                                sample_rate, gear_shift_params));
  return list;
}

// Backrest zones feel the rear axle, the front seat zones the front axle; the middle seat zones
// belong to neither and are dropped.
EffectList road_feel_factory(ZoneList zones, float seat_gain, float backrest_gain,
                             std::uint32_t sample_rate, const UiEffect& effect) {
  ZoneList front;
  ZoneList rear;
  // "back" is tested first; for example seatFrontLeft lowers to seatfrontleft, lacks "back",
  // contains "front" and so goes to the front list.
  for (const ZoneAmplitude& entry : zones) {
    const std::string name = lower_ascii(zone_name(entry.zone));
    if (contains(name, "back")) {
      rear.push_back(entry);
    } else if (contains(name, "front")) {
      front.push_back(entry);
    } else {
      logging::targets::road_feel_front_rear->warn("Roadfeel unmappable zone: {}",
                                                   zone_name(entry.zone));
    }
  }
  // Both effects are made even when a side received no zones.
  EffectList list;
  list.push_back(std::make_unique<RoadFeelFrontRear>(std::move(front), seat_gain, backrest_gain,
                                                     effect.relative_gain, sample_rate, false));
  list.push_back(std::make_unique<RoadFeelFrontRear>(std::move(rear), seat_gain, backrest_gain,
                                                     effect.relative_gain, sample_rate, true));
  return list;
}

// A whole decimal number, as the wheel-slip customizations store them ("0.60"); a leading '+'
// is allowed, surrounding blanks are not.
std::optional<double> parse_decimal(std::string_view text) {
  // Strips one leading '+', which from_chars rejects. "+-1" and a lone "+" keep it and so fail.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed: "0.60x" fails, and so does an empty string.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

void warn_default(std::string_view key) {
  logging::targets::wheel_slip->warn("Using default value for wheelslip value {}", key);
}

// A finite number stored as text under `key`, or the default with a warning. A JSON number is not
// a stored parameter and takes the default too.
float slip_parameter(const UiEffect& effect, const std::string& key, float fallback) {
  if (effect.customizations) {
    if (const auto found = effect.customizations->find(key);
        found != effect.customizations->end() && found->second.is_string()) {
      const auto parsed = parse_decimal(found->second.get_ref<const std::string&>());
      // The check runs after narrowing to float, so a double too large for float, such as 1e300,
      // becomes infinite and falls back to the default.
      if (parsed && std::isfinite(static_cast<float>(*parsed))) return static_cast<float>(*parsed);
    }
  }
  warn_default(key);
  return fallback;
}

struct Location {
  bool front = false;
  bool back = false;
  bool left = false;
  bool right = false;
};

// "seat" in a name marks front and "back" marks rear, so every seat zone counts as front, not only
// the front seat zones.
Location zone_location(SeatZone zone) {
  const std::string name = lower_ascii(zone_name(zone));
  return {contains(name, "seat"), contains(name, "back"), contains(name, "left"),
          contains(name, "right")};
}

EffectList wheel_slip_factory(ZoneList zones, float seat_gain, float backrest_gain,
                              std::uint32_t sample_rate, const UiEffect& effect) {
  // Indexed by Wheel's underlying value. A zone that matches no side, or neither seat nor back, is
  // dropped without the warning that road feel gives.
  std::array<ZoneList, 4> groups;
  for (const ZoneAmplitude& entry : zones) {
    const Location where = zone_location(entry.zone);
    if (where.front) {
      if (where.left) groups[std::to_underlying(Wheel::FrontLeft)].push_back(entry);
      if (where.right) groups[std::to_underlying(Wheel::FrontRight)].push_back(entry);
    } else if (where.back) {
      if (where.left) groups[std::to_underlying(Wheel::RearLeft)].push_back(entry);
      if (where.right) groups[std::to_underlying(Wheel::RearRight)].push_back(entry);
    }
  }
  EffectList list;
  for (const Wheel wheel :
       {Wheel::FrontLeft, Wheel::FrontRight, Wheel::RearLeft, Wheel::RearRight}) {
    const std::string prefix(wheel_name(wheel));
    const std::string start_key = prefix + "__start_slip";
    const std::string max_key = prefix + "__max_slip";
    float start_slip = slip_parameter(effect, start_key, default_start_slip);
    float max_slip = slip_parameter(effect, max_key, default_max_slip);
    // Equal or reversed values, for example a start of 5 and a max of 2, reset both thresholds to
    // their defaults, with two warnings, even if only one was off.
    if (!(start_slip < max_slip)) {
      warn_default(start_key);
      warn_default(max_key);
      start_slip = default_start_slip;
      max_slip = default_max_slip;
    }
    // One effect per wheel is always made, in front-left, front-right, rear-left, rear-right
    // order, even for a wheel with no zones.
    list.push_back(std::make_unique<WheelSlip>(std::move(groups[std::to_underlying(wheel)]),
                                               seat_gain, backrest_gain, effect.relative_gain,
                                               sample_rate, wheel, start_slip, max_slip));
  }
  return list;
}

}  // namespace

// The keys are the preset effect names; build_effects skips any entry whose name is not listed
// here.
EffectFactories effect_factories() {
  return {
      {"engine", engine_factory},        {"abs", abs_factory},
      {"gearShift", gear_shift_factory}, {"roadFeel", road_feel_factory},
      {"wheelSlip", wheel_slip_factory},
  };
}

std::expected<EffectList, std::string> build_effects(const std::vector<UiEffect>& effects,
                                                     const EffectFactories& registry,
                                                     const GainSettingsData& gains,
                                                     std::uint32_t sample_rate) {
  EffectList built;
  for (const UiEffect& effect : effects) {
    ZoneList zones;
    zones.reserve(effect.active_zones.size());
    for (const ActiveZones& active : effect.active_zones) {
      auto zone = parse_seat_zone(active.zone_name);
      // Zones are parsed before the factory lookup, so a bad zone name fails the whole build even
      // in an entry with an unknown name, and effects built so far are discarded.
      if (!zone) return std::unexpected(std::move(zone.error()));
      zones.push_back({*zone, active.amplitude});
    }
    const auto factory = registry.find(effect.effect_name);
    // Entries with unknown effect names are skipped without a message.
    if (factory == registry.end()) continue;
    for (auto& made :
         factory->second(std::move(zones), gains.seat, gains.backrest, sample_rate, effect)) {
      built.push_back(std::move(made));
    }
  }
  return built;
}

}  // namespace effects
