/*
 * Chooses the seat and its output device by querying the audio host. candidates builds the ordered
 * list to try: the 8-channel seat named after the first device containing the seat word, then the
 * 2-channel debug device. find_seat looks each name up with find_device and prints either the
 * match or the full device list. It returns the first candidate whose default configuration has
 * the seat's channel count. Any host failure during a lookup ends the search at once as a
 * DeviceQueryError.
 */
#include "app/seat_search.hpp"

#include <optional>
#include <ostream>
#include <vector>

namespace app {
namespace {

constexpr std::string_view kNoDeviceMessage = "No matching device found for any seat";

struct Candidate {
  effects::SeatKind kind;
  std::string device_name;
};

// The device name of the 8-channel candidate: the first listed name that contains the seat
// word, or empty. Nothing here is an error: unreadable names are passed over.
std::string seat_device_name(platform::AudioHost& host, std::size_t count) {
  for (std::size_t index = 0; index < count; ++index) {
    const auto name = host.output_device_name(index);
    if (name && name->find(kSeatDeviceWord) != std::string::npos) {
      return host.output_device_name(index).value_or(std::string());
    }
  }
  return {};
}

std::vector<Candidate> candidates(platform::AudioHost& host) {
  std::vector<Candidate> list;
  // When the device count cannot be read, the 8-channel candidate is left out. The debug lookup
  // then queries the count again and fails the search.
  if (const auto count = host.output_device_count()) {
    list.push_back({effects::SeatKind::EightChannelSeat, seat_device_name(host, *count)});
  }
  list.push_back({effects::SeatKind::HeadPhones, std::string(kDebugDeviceName)});
  return list;
}

std::expected<std::optional<std::size_t>, SeatSearchError> find_device(platform::AudioHost& host,
                                                                       const std::string& name) {
  const auto count = host.output_device_count();
  if (!count) return std::unexpected(DeviceQueryError{"Failed to get output devices"});
  for (std::size_t index = 0; index < *count; ++index) {
    const auto device_name = host.output_device_name(index);
    if (!device_name) {
      return std::unexpected(DeviceQueryError{"Failed to get output device name"});
    }
    // Names must match exactly, so an empty candidate name from seat_device_name matches only a
    // device whose name is empty.
    if (*device_name == name) return index;
  }
  return std::nullopt;
}

std::expected<std::string, SeatSearchError> device_list_text(platform::AudioHost& host) {
  const auto count = host.output_device_count();
  if (!count) return std::unexpected(DeviceQueryError{"Failed to get output devices"});
  std::string text;
  for (std::size_t index = 0; index < *count; ++index) {
    const auto name = host.output_device_name(index);
    if (!name) return std::unexpected(DeviceQueryError{"Failed to get output device name"});
    if (index > 0) text += ", ";
    text += *name;
  }
  return text;
}

}  // namespace

std::string display(const SeatSearchError& error) {
  if (const auto* none = std::get_if<NoDeviceFoundError>(&error)) {
    return "NoDeviceFoundError: " + none->message;
  }
  // The variant has only two alternatives, so anything that is not a NoDeviceFoundError is a
  // DeviceQueryError.
  return std::get<DeviceQueryError>(error).message;
}

std::string debug(const NoDeviceFoundError& error) {
  return "NoDeviceFoundError { message: \"" + error.message + "\" }";
}

std::expected<SeatSearchResult, SeatSearchError> find_seat(platform::AudioHost& host,
                                                           std::ostream& out) {
  for (const Candidate& candidate : candidates(host)) {
    const std::uint16_t expected_channels = effects::channel_count(candidate.kind);
    const auto found = find_device(host, candidate.device_name);
    if (!found) return std::unexpected(found.error());
    if (!*found) {
      out << "No matching output device found for: \"" << candidate.device_name
          << "\" [channels: " << expected_channels << "]\n";
      const auto available = device_list_text(host);
      if (!available) return std::unexpected(available.error());
      out << "Available output devices: " << *available << '\n';
      continue;
    }
    out << "Found matching output device: \"" << candidate.device_name << "\"\n";
    const auto config = host.default_output_config(**found);
    if (!config) return std::unexpected(DeviceQueryError{"Failed to get default output config"});
    // A found device with the wrong channel count is passed over without a printed line. The debug
    // device's name contains the seat word, so when it is present alone it is first tried as the
    // 8-channel seat and refused for its 2 channels. It is then chosen as the 2-channel candidate,
    // and its find is printed twice.
    if (config->channels == expected_channels) {
      return SeatSearchResult{effects::Seat{candidate.kind, candidate.device_name},
                              platform::OutputDevice{candidate.device_name}, *config};
    }
  }
  return std::unexpected(NoDeviceFoundError{std::string(kNoDeviceMessage)});
}

}  // namespace app
