/*
 * Starts one named thread per live source to run that source's poll loop, and stops them all
 * together. The constructor skips sources that are not live and resets each source for searching
 * before its thread starts. stop asks every thread to stop first and joins them afterwards, so the
 * loops wind down in parallel rather than one by one.
 */
#include "polling_loops.hpp"

#include <fmt/format.h>

#include <cctype>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "concurrency/thread.hpp"

namespace telemetry {
namespace {

// "poll-" and the source's kind in lower case, blanks as dashes ("poll-f1-24"): short enough for
// the system to show whole.
std::string polling_thread_name(std::string_view kind) {
  std::string name = "poll-";
  for (const char c : kind) {
    // Example: the kind "F1 24" gives the thread name "poll-f1-24".
    name += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name;
}

void run_polling_loop(std::stop_token stop, TelemetrySource& source) {
  try {
    // An exception thrown by poll is logged to the source's log target and ends only this thread.
    source.poll(std::move(stop));
  } catch (const std::exception& error) {
    source.log_target()->error("polling loop failed: {}", error.what());
  }
}

}  // namespace

PollingLoops::PollingLoops(std::span<const std::unique_ptr<TelemetrySource>> sources) {
  for (const auto& source : sources) {
    if (!source->is_live()) continue;
    source->reset_for_search();
    try {
      loops_.push_back(
          Loop{source.get(), concurrency::start_thread(polling_thread_name(source->kind_text()),
                                                       [&source = *source](std::stop_token stop) {
                                                         run_polling_loop(std::move(stop), source);
                                                       })});
    } catch (const std::system_error& error) {
      throw std::runtime_error(fmt::format("failed to spawn thread: {}", error.what()));
    }
  }
}

void PollingLoops::stop() {
  for (auto& loop : loops_) {
    loop.source->log_target()->debug("stopping {} polling loop", loop.source->kind_text());
    loop.thread.request_stop();
  }
  // Joins only after every thread has been asked to stop, so the threads shut down in parallel.
  for (auto& loop : loops_) loop.thread.join();
  loops_.clear();
}

}  // namespace telemetry
