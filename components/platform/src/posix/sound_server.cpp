/*
 * Asks the PulseAudio server directly whether it answers but reports no default sink, on a private
 * mainloop with one two-second deadline shared by both waits. It connects a context without
 * autospawn, runs the loop until the context is ready or has failed, then queries the server info.
 * Both callbacks write into the same Answer on the stack. Failing to create or connect, running
 * out of time, and any answer other than NoSink all give false.
 */
#include "sound_server.hpp"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace platform {
namespace {

// A server that does not answer within this is treated as absent; SDL will not reach it either.
constexpr auto kAnswerLimit = std::chrono::seconds(2);
constexpr int kPollMicroseconds = 50'000;

// An unset or empty SDL_AUDIODRIVER counts as PulseAudio, because SDL may pick it then; naming any
// other driver skips the check.
bool sdl_uses_pulseaudio() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (driver == nullptr || *driver == '\0') return true;
  const std::string_view name(driver);
  return name == "pulseaudio" || name == "pulse";
}

struct MainloopFree {
  void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};
struct ContextUnref {
  void operator()(pa_context* context) const {
    pa_context_disconnect(context);
    pa_context_unref(context);
  }
};
struct OperationUnref {
  void operator()(pa_operation* operation) const { pa_operation_unref(operation); }
};

enum class Answer { Pending, NoServer, NoSink, HasSink };

// Runs the loop until `done` holds or the time is up; each poll waits at most 50 ms.
template <typename Done>
void run_until(pa_mainloop* loop, Done done, std::chrono::steady_clock::time_point end) {
  while (!done() && std::chrono::steady_clock::now() < end) {
    // Any mainloop error ends the wait early, and the caller then finds the answer as it was.
    if (pa_mainloop_prepare(loop, kPollMicroseconds) < 0) return;
    if (pa_mainloop_poll(loop) < 0) return;
    if (pa_mainloop_dispatch(loop) < 0) return;
  }
}

}  // namespace

bool sound_server_lacks_output() {
  if (!sdl_uses_pulseaudio()) return false;
  std::unique_ptr<pa_mainloop, MainloopFree> loop(pa_mainloop_new());
  if (!loop) return false;
  // Declared after loop, the context is destroyed first, so it is disconnected and unreferenced
  // before its mainloop is freed.
  std::unique_ptr<pa_context, ContextUnref> context(
      pa_context_new(pa_mainloop_get_api(loop.get()), "drevane"));
  if (!context) return false;

  Answer answer = Answer::Pending;
  pa_context_set_state_callback(
      context.get(),
      [](pa_context* c, void* data) {
        auto& state = *static_cast<Answer*>(data);
        const pa_context_state_t now = pa_context_get_state(c);
        if (now == PA_CONTEXT_FAILED || now == PA_CONTEXT_TERMINATED) state = Answer::NoServer;
      },
      &answer);
  if (pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    return false;
  }
  // A single deadline covers connecting and querying, so the whole check lasts about two seconds
  // at most, plus the poll in progress.
  const auto end = std::chrono::steady_clock::now() + kAnswerLimit;
  run_until(
      loop.get(),
      [&] {
        return answer != Answer::Pending || pa_context_get_state(context.get()) == PA_CONTEXT_READY;
      },
      end);
  // A timeout or a failed connection leaves the context not ready, which is treated as no server.
  if (pa_context_get_state(context.get()) != PA_CONTEXT_READY) return false;

  std::unique_ptr<pa_operation, OperationUnref> query(pa_context_get_server_info(
      context.get(),
      [](pa_context*, const pa_server_info* info, void* data) {
        auto& state = *static_cast<Answer*>(data);
        if (info == nullptr) {
          state = Answer::NoServer;
        } else {
          state = info->default_sink_name == nullptr ? Answer::NoSink : Answer::HasSink;
        }
      },
      &answer));
  if (!query) return false;
  run_until(
      loop.get(), [&] { return answer != Answer::Pending; }, end);
  return answer == Answer::NoSink;
}

}  // namespace platform
