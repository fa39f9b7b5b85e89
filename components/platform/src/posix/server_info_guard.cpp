// A guard in front of libpulse's server-info query, for SDL2 2.26's PulseAudio backend.
//
// SDL copies the server's default sink and source names from every server-info answer without
// looking whether there is one; a server without any sink answers with none, and SDL's copy
// crashes (a null pointer handed to strlen). SDL asks for that answer when its audio subsystem
// starts and, from then on, on its own hotplug thread after every sink or source "change" event.
// Such an event comes, for instance, when a stream starts on the seat's sink: when the sink is
// unloaded before the server answered (the seat unplugged right after playback started, or a
// loaded machine delaying SDL's low-priority thread), the answer names no default sink and the
// process goes down on SDL's thread, out of reach of any check of ours.
//
// The program's own definition of pa_context_get_server_info takes the place of libpulse's for
// every caller in the process, SDL included (SDL links libpulse directly, and a symbol the
// executable defines comes first in the dynamic lookup). It forwards to libpulse's own function
// and hands the caller a copy of the answer in which a missing default sink or source name is the
// empty text, which names no device. Nothing else of the answer changes.
#include <dlfcn.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>

#include <memory>

namespace {

using ServerInfoQuery = pa_operation* (*)(pa_context*, pa_server_info_cb_t, void*);

// libpulse's own function, found once past this program's definition.
ServerInfoQuery libpulse_query() {
  static const ServerInfoQuery query = [] {
    void* found = dlvsym(RTLD_NEXT, "pa_context_get_server_info", "PULSE_0");
    if (found == nullptr) found = dlsym(RTLD_NEXT, "pa_context_get_server_info");
    return reinterpret_cast<ServerInfoQuery>(found);
  }();
  return query;
}

// The caller's callback and its data, owned by the pending query: freed when the answer has been
// handed on, or when the query is cancelled unanswered (its context went away).
struct CallerCallback {
  pa_server_info_cb_t callback;
  void* userdata;
};

void hand_on(pa_context* context, const pa_server_info* info, void* data) {
  const std::unique_ptr<CallerCallback> caller(static_cast<CallerCallback*>(data));
  if (info == nullptr ||
      (info->default_sink_name != nullptr && info->default_source_name != nullptr)) {
    caller->callback(context, info, caller->userdata);
    return;
  }
  pa_server_info named = *info;
  if (named.default_sink_name == nullptr) named.default_sink_name = "";
  if (named.default_source_name == nullptr) named.default_source_name = "";
  caller->callback(context, &named, caller->userdata);
}

void release_if_cancelled(pa_operation* operation, void* data) {
  if (pa_operation_get_state(operation) == PA_OPERATION_CANCELLED) {
    delete static_cast<CallerCallback*>(data);
  }
}

}  // namespace

extern "C" pa_operation* pa_context_get_server_info(pa_context* context,
                                                    pa_server_info_cb_t callback, void* userdata) {
  const ServerInfoQuery query = libpulse_query();
  if (query == nullptr) return nullptr;
  if (callback == nullptr) return query(context, callback, userdata);
  auto caller = std::make_unique<CallerCallback>(CallerCallback{callback, userdata});
  pa_operation* operation = query(context, &hand_on, caller.get());
  if (operation == nullptr) return nullptr;
  pa_operation_set_state_callback(operation, &release_if_cancelled, caller.release());
  return operation;
}
