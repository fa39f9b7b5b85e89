// Feeds arbitrary bytes to the reader as the game's page: header checks, variable table, buffer
// choice, buffer copy, session-info text and every typed read of every variable found.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "gaugelet/iracing_client.hpp"
#include "logging/targets.hpp"

namespace {

using namespace gaugelet;

// The page is the fuzzer's input. Each wait moves every buffer's tick on, as the game does
// when it publishes, so that the second pass yields a frame; the third wait ends the read.
class FuzzPage final : public IRacingPageAccess {
 public:
  FuzzPage(std::vector<std::byte> bytes, std::stop_source stop)
      : bytes_(std::move(bytes)), stop_(std::move(stop)) {}

  std::size_t size() const override { return bytes_.size(); }
  std::expected<void, std::string> read(std::size_t offset,
                                        std::span<std::byte> into) const override {
    if (offset > bytes_.size() || into.size() > bytes_.size() - offset) {
      return std::unexpected(std::string("past the page's end"));
    }
    std::memcpy(into.data(), bytes_.data() + offset, into.size());
    return {};
  }

  void wait_for_data(std::chrono::milliseconds) override {
    if (++waits_ >= 3) stop_.request_stop();
    if (bytes_.size() < kIRacingHeaderSize) return;
    for (std::size_t slot = 0; slot < kIRacingMaxBuffers; ++slot) {
      std::byte* tick = bytes_.data() + kIRacingVarBufOffset + slot * kIRacingVarBufSize;
      std::int32_t value = 0;
      std::memcpy(&value, tick, sizeof value);
      value = value == INT32_MAX ? INT32_MIN : value + 1;
      std::memcpy(tick, &value, sizeof value);
    }
  }

 private:
  std::vector<std::byte> bytes_;
  std::stop_source stop_;
  int waits_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  logging::targets::gaugelet_iracing->set_level(spdlog::level::off);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* bytes = reinterpret_cast<const std::byte*>(data);
  std::stop_source stop;
  auto client = IRacingClient::attach(
      std::make_unique<FuzzPage>(std::vector<std::byte>(bytes, bytes + size), stop),
      [] { return std::chrono::system_clock::time_point(std::chrono::hours(1)); });
  if (!client) return 0;

  const auto frame = read_iracing_frame(
      *client, std::chrono::steady_clock::now() + std::chrono::hours(1), stop.get_token());
  (void)iracing_connected(*client);
  if (!frame) return 0;
  for (const auto& [name, var] : *frame->vars) {
    (void)read_var_f32(*frame, name);
    (void)read_var_f64(*frame, name);
    (void)read_var_i32(*frame, name);
    (void)read_var_bitfield(*frame, name);
    (void)read_var_char(*frame, name);
    (void)read_var_bool(*frame, name);
  }
  return 0;
}
