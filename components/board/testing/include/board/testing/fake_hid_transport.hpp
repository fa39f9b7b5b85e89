#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "board/hid_transport.hpp"

namespace board::testing {

// A HID library whose devices and failures a test scripts. Every device opened shares the
// transport's record of what was written and read. Safe to change from the test thread while
// another thread uses it.
class FakeHidTransport final : public HidTransport {
 public:
  struct Read {
    std::chrono::milliseconds timeout{0};
  };

  void set_devices(std::vector<HidDeviceIds> devices) {
    std::lock_guard lock(state_->mutex);
    state_->devices = std::move(devices);
  }
  // The library cannot be initialised: enumerate and open fail with `error`.
  void set_init_error(std::optional<std::string> error) {
    std::lock_guard lock(state_->mutex);
    state_->init_error = std::move(error);
  }
  // Listed devices cannot be opened (no access to their node).
  void set_open_error(std::optional<std::string> error) {
    std::lock_guard lock(state_->mutex);
    state_->open_error = std::move(error);
  }
  // The write with this index (0 for the first, counted over every device) fails.
  void fail_write(std::size_t index, std::string error) {
    std::lock_guard lock(state_->mutex);
    state_->failing_write = index;
    state_->write_error = std::move(error);
  }
  // Every read fails with `error`; without one, reads time out with nothing.
  void set_read_error(std::optional<std::string> error) {
    std::lock_guard lock(state_->mutex);
    state_->read_error = std::move(error);
  }

  // Every report written (failed ones included), in order.
  std::vector<std::vector<std::uint8_t>> writes() const {
    std::lock_guard lock(state_->mutex);
    return state_->writes;
  }
  std::vector<Read> reads() const {
    std::lock_guard lock(state_->mutex);
    return state_->reads;
  }
  std::vector<HidDeviceIds> opened() const {
    std::lock_guard lock(state_->mutex);
    return state_->opened;
  }
  std::size_t enumerations() const {
    std::lock_guard lock(state_->mutex);
    return state_->enumerations;
  }
  // Devices opened and not yet closed.
  std::size_t open_devices() const {
    std::lock_guard lock(state_->mutex);
    return state_->open_devices;
  }

  std::expected<std::vector<HidDeviceIds>, std::string> enumerate() override {
    std::lock_guard lock(state_->mutex);
    ++state_->enumerations;
    if (state_->init_error) return std::unexpected(*state_->init_error);
    return state_->devices;
  }

  std::expected<std::unique_ptr<HidDevice>, std::string> open(HidDeviceIds ids) override {
    std::lock_guard lock(state_->mutex);
    state_->opened.push_back(ids);
    if (state_->init_error) return std::unexpected(*state_->init_error);
    bool listed = false;
    for (const auto& device : state_->devices) listed = listed || device == ids;
    if (!listed) return std::unexpected(std::string("No HID devices with requested VID/PID found"));
    if (state_->open_error) return std::unexpected(*state_->open_error);
    ++state_->open_devices;
    return std::make_unique<Device>(state_);
  }

 private:
  struct State {
    std::mutex mutex;
    std::vector<HidDeviceIds> devices;
    std::optional<std::string> init_error;
    std::optional<std::string> open_error;
    std::optional<std::size_t> failing_write;
    std::string write_error;
    std::optional<std::string> read_error;
    std::vector<std::vector<std::uint8_t>> writes;
    std::vector<Read> reads;
    std::vector<HidDeviceIds> opened;
    std::size_t enumerations = 0;
    std::size_t open_devices = 0;
  };

  class Device final : public HidDevice {
   public:
    explicit Device(std::shared_ptr<State> state) : state_(std::move(state)) {}
    ~Device() override {
      std::lock_guard lock(state_->mutex);
      --state_->open_devices;
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    std::expected<std::size_t, std::string> write(std::span<const std::uint8_t> report) override {
      std::lock_guard lock(state_->mutex);
      const std::size_t index = state_->writes.size();
      state_->writes.emplace_back(report.begin(), report.end());
      if (state_->failing_write == index) return std::unexpected(state_->write_error);
      return report.size();
    }

    std::expected<std::size_t, std::string> read(std::span<std::uint8_t>,
                                                 std::chrono::milliseconds timeout) override {
      std::lock_guard lock(state_->mutex);
      state_->reads.push_back({timeout});
      if (state_->read_error) return std::unexpected(*state_->read_error);
      return 0;
    }

   private:
    std::shared_ptr<State> state_;
  };

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace board::testing
