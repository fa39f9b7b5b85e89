/*
 * Runs the app in one GTK window holding a WebKit view. run builds the web context, injected
 * scripts, message handler and window, then loads the front end and blocks in the GTK main loop.
 * After the loop ends it ends leftover web processes, reports Exit and may restart the program.
 * Page calls arrive in on_script_message, are checked against the app's origin and the top frame,
 * then dispatched through the CommandTable. Replies and events may come from any thread and are
 * posted to the main thread before they touch WebKit. Destroying the window is the one way the
 * loop ends while a window exists: exit, stop signals and the page's own close all lead there.
 */
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "asset_scheme.hpp"
#include "child_processes.hpp"
#include "gtk_dialog_service.hpp"
#include "json/quoted.hpp"
#include "logging/targets.hpp"
#include "main_thread.hpp"
#include "platform/restart.hpp"
#include "shell_gtk/bridge_protocol.hpp"
#include "shell_gtk/command_table.hpp"
#include "shell_gtk/event_queue.hpp"
#include "shell_gtk/external_link.hpp"
#include "shell_gtk/plugins.hpp"
#include "shell_gtk/shell.hpp"

namespace shell_gtk {
namespace {

// Events to the page: queued from any thread, delivered in batches on the main loop.
class QueuedEventSink final : public shell::EventSink {
 public:
  explicit QueuedEventSink(std::function<void()> wake) : wake_(std::move(wake)) {}
  void emit(std::string_view event, const nlohmann::json& payload) override {
    // This early check skips serializing events no one listens to. push checks again under its
    // lock, because the page may stop listening in between.
    if (!queue_.listened(event)) return;
    auto text = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (queue_.push(event, std::move(text))) wake_();
  }
  // The text goes into the delivery script unparsed, so it must be exactly one JSON value.
  void emit_text(std::string_view event, std::string json_text) override {
    if (queue_.push(event, std::move(json_text))) wake_();
  }
  EventQueue& queue() { return queue_; }

 private:
  EventQueue queue_;
  std::function<void()> wake_;
};

// The page's pending reply: WebKit's objects are released on the main thread, whichever thread
// drops the last copy of the reply.
struct PendingReply {
  // The reply and the context are references owned by this struct, taken in on_script_message.
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  ~PendingReply() {
    // The pointers are copied into the task, because the struct itself is gone by the time the
    // task runs.
    post_to_main([reply = reply, context = context] {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  }
};

class GtkShell final : public Shell {
 public:
  // app_origin_ reads config_, which is declared first and so is already filled in. With no dev
  // URL the asset origin is the app's origin. The sink's wake posts deliver_events to the main
  // loop.
  explicit GtkShell(ShellConfig config)
      : config_(std::move(config)),
        app_origin_(config_.dev_url ? origin_of(*config_.dev_url) : std::string(kAssetOrigin)),
        sink_([this] { post_to_main([this] { deliver_events(); }); }) {
    add_event_plugin(table_, sink_.queue());
    // A request to end the program (Ctrl+C in a terminal, a service manager's stop, the terminal
    // closing) closes the window as the page's close does, so the run ends as every run does.
    for (const int stop_signal : {SIGINT, SIGTERM, SIGHUP}) {
      // The source ids are kept so the destructor can remove them. Otherwise a signal arriving
      // after destruction would call into a dead object.
      stop_sources_.push_back(g_unix_signal_add(stop_signal, on_stop_signal, this));
    }
  }
  ~GtkShell() override {
    for (const guint source : stop_sources_) g_source_remove(source);
  }
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  shell::StateRegistry& state() override { return registry_; }
  shell::EventSink& events() override { return sink_; }
  shell::DialogService& dialogs() override { return dialogs_; }
  // The flag is set before exit and read in run after gtk_main returns, so the restart happens
  // only after the Exit event.
  void restart() override {
    restart_requested_ = true;
    exit();
  }
  // Posted, so any thread may call it. Destroying the window runs on_window_destroyed, which quits
  // the loop. With no window left, the loop is quit directly.
  void exit() override {
    post_to_main([this] {
      if (window_ != nullptr) {
        gtk_widget_destroy(window_);
      } else {
        gtk_main_quit();
      }
    });
  }

  shell::CommandRegistry& commands() override { return table_; }
  void set_setup_hook(SetupHook hook) override { setup_hook_ = std::move(hook); }

  int run(RunEventHandler handler) override {
    build_window();
    if (setup_hook_) setup_hook_(*this);
    // Posted rather than called, so Ready runs only once gtk_main is running. handler is captured
    // by reference, and that holds because run does not return before the loop ends.
    post_to_main([this, &handler] { handler(*this, RunEvent::Ready); });
    gtk_main();
    end_web_processes();
    handler(*this, RunEvent::Exit);
    if (restart_requested_) platform::restart_program();
    return 0;
  }

 private:
  void build_window() {
    WebKitWebContext* context = webkit_web_context_get_default();
    // The asset scheme must be registered before the start URI is loaded from it.
    register_asset_scheme(context, config_.assets, config_.update_server);
    if (config_.automation) {
      webkit_web_context_set_automation_allowed(context, TRUE);
      g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), this);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    const std::string page = page_script(config_.update_server);
    const std::string bridge = bridge_script();
    // Injected at document start into the page's own world and only in the top frame, so
    // __DREVANE__ exists before any page script runs.
    WebKitUserScript* page_script_handle =
        webkit_user_script_new(page.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    // The bridge runs in kBridgeWorld, the only world the message handler is registered for below,
    // so only the bridge script can post to it.
    WebKitUserScript* bridge_script_handle =
        webkit_user_script_new_for_world(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                         std::string(kBridgeWorld).c_str(), nullptr, nullptr);
    webkit_user_content_manager_add_script(content, bridge_script_handle);
    webkit_user_content_manager_add_script(content, page_script_handle);
    // The content manager keeps its own references to both scripts.
    webkit_user_script_unref(bridge_script_handle);
    webkit_user_script_unref(page_script_handle);
    const std::string handler(kMessageHandler);
    // The signal's detail is the handler's name, so only messages posted to this handler arrive
    // here.
    g_signal_connect(content, ("script-message-with-reply-received::" + handler).c_str(),
                     G_CALLBACK(on_script_message), this);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(
            content, handler.c_str(), std::string(kBridgeWorld).c_str())) {
      throw std::runtime_error("the bridge's message handler could not be registered");
    }

    // The pages are flat and still most of the time. Drawn without compositing, a change repaints
    // only what it touches; composited drawing repaints the whole window on every change, and on
    // a machine without a GPU driver (software GL) that costs several cores for a small animation.
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    view_ = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, "settings",
        settings, "is-controlled-by-automation", config_.automation, nullptr));
    // The view keeps its own references to the settings and the content manager.
    g_object_unref(settings);
    g_object_unref(content);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_widget_set_name(window_, config_.window.label.c_str());
    gtk_window_set_role(window, config_.window.label.c_str());
    gtk_window_set_title(window, config_.window.title.c_str());
    gtk_window_set_default_size(window, config_.window.width, config_.window.height);
    GdkGeometry limits{};
    limits.min_width = config_.window.min_width;
    limits.min_height = config_.window.min_height;
    // Only the minimum size is hinted. The default size stays a starting size the user can change.
    gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
    gtk_window_move(window, config_.window.x, config_.window.y);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "destroy", G_CALLBACK(on_window_destroyed), this);
    dialogs_.set_parent(window);

    const std::string start =
        config_.dev_url ? *config_.dev_url : std::string(kAssetOrigin) + "/index.html";
    logging::targets::shell_window->info("loading the front end from {}", start);
    webkit_web_view_load_uri(view_, start.c_str());
    gtk_widget_show_all(window_);
  }

  // The page's web process ends with the program. WebKit keeps it until this process has gone;
  // then it ends by itself, unless its main thread is busy or stuck: it then outlives the program
  // until WebKit's own watchdog ends it, 10 s later. With the window gone it has nothing left to
  // do: it gets TERM, and KILL if it is still there a second later.
  static void end_web_processes() {
    // This looks only at children of this process whose executable is named WebKitWebProcess.
    constexpr std::string_view kWebProcess = "WebKitWebProcess";
    const auto ended = end_children(children_running(kWebProcess), kWebProcess,
                                    std::chrono::seconds(1), std::chrono::seconds(2));
    logging::Target& log = logging::targets::shell_window;
    if (!ended.killed.empty()) {
      log->warn("killed {} web process(es) still running 1 s after TERM", ended.killed.size());
    }
    if (!ended.left.empty()) {
      log->error("{} web process(es) still run 2 s after KILL", ended.left.size());
    }
  }

  // The view's current URI must have the app's origin. Once the window is destroyed, view_ is null
  // and this is false.
  bool page_is_ours() const {
    if (view_ == nullptr) return false;
    const char* uri = webkit_web_view_get_uri(view_);
    return uri != nullptr && origin_of(uri) == app_origin_;
  }

  void deliver_events() {
    const auto events = sink_.queue().take_all();
    // The events are taken before the page check, so events meant for a page that is not the app's
    // are dropped rather than kept.
    if (events.empty() || !page_is_ours()) return;
    const std::string script = event_delivery_script(events);
    // The script runs in the bridge world, but DOM events are shared between worlds, so the page
    // script's listener receives them.
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1,
                                        std::string(kBridgeWorld).c_str(), nullptr, nullptr,
                                        nullptr, nullptr);
  }

  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    logging::Target& log = logging::targets::shell_bridge;
    if (!jsc_value_is_string(value)) {
      log->warn("refused a call that is not a text");
      // An error return rejects the bridge script's postMessage promise, which then answers the
      // page under the call's id.
      webkit_script_message_reply_return_error_message(reply, "Call refused: it is not a text");
      return TRUE;
    }
    std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(value), g_free);
    auto message = parse_invoke_message(text.get());
    if (!message) {
      log->warn("refused a malformed call: {}", message.error());
      webkit_script_message_reply_return_error_message(reply, message.error().c_str());
      return TRUE;
    }
    // Extra references are taken because a command may answer later on another thread.
    // PendingReply gives them back on the main thread.
    auto pending =
        std::make_shared<PendingReply>(webkit_script_message_reply_ref(reply),
                                       JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))));
    // The reply text is built on the answering thread, and only the WebKit calls are posted to the
    // main thread.
    shell::Reply answer = [pending, id = message->id](shell::CommandResult result) {
      post_to_main([pending, text = reply_message(id, result)] {
        JSCValue* reply_value = jsc_value_new_string(pending->context, text.c_str());
        webkit_script_message_reply_return_value(pending->reply, reply_value);
        g_object_unref(reply_value);
      });
    };
    // All three checks must pass: the bridge script's top-frame flag, the origin it read, and the
    // view still showing the app's page. The refusal still goes through answer, so the page's
    // promise settles.
    if (!message->top_frame || message->origin != self->app_origin_ || !self->page_is_ours()) {
      log->warn("refused \"{}\" from {} ({}): only the app's own page may call",
                json::debug_excerpt(message->command), json::debug_excerpt(message->origin),
                message->top_frame ? "top frame" : "inner frame");
      answer(std::unexpected(nlohmann::json("Not allowed from this page")));
      return TRUE;
    }
    self->table_.dispatch(message->command, message->arguments, std::move(answer));
    return TRUE;
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    // Other decisions, such as responses, get WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const std::string uri =
        webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    // Navigations inside the app's origin or to about: go ahead. A new window is never opened
    // inside the app, even for its own origin.
    if (!new_window && (origin_of(uri) == self->app_origin_ || uri.starts_with("about:"))) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    // An external link opens in the default handler only for a new window or a user gesture. A
    // clicked https link opens outside, while a script changing location without a gesture is only
    // logged.
    if (is_external_link(uri) && (new_window || webkit_navigation_action_is_user_gesture(action))) {
      if (auto opened = open_external_link(uri); !opened) {
        logging::targets::shell_window->warn("could not open {}: {}", json::debug_excerpt(uri),
                                             opened.error());
      }
      return TRUE;
    }
    logging::targets::shell_window->warn("refused to leave the app for {}",
                                         json::debug_excerpt(uri));
    return TRUE;
  }

  static gboolean on_stop_signal(gpointer data) {
    logging::targets::shell_window->info("asked to end: closing the window");
    static_cast<GtkShell*>(data)->exit();
    // The source is kept, so a second signal closes the window again; it is removed in the
    // destructor.
    return G_SOURCE_CONTINUE;
  }

  // A new document has replaced the page: its listeners went with it.
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    // At commit the old document is gone, and its listeners and queued events go with it, before
    // the new document's scripts can listen.
    if (event == WEBKIT_LOAD_COMMITTED) {
      static_cast<GtkShell*>(data)->sink_.queue().forget_listeners();
    }
  }

  static GtkWidget* on_view_close(WebKitWebView*, gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    // This ends the run the same way exit does.
    if (self->window_ != nullptr) gtk_widget_destroy(self->window_);
    return nullptr;
  }

  static void on_window_destroyed(GtkWidget*, gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    // The queue is closed first so nothing is queued after this point. The pointers are then
    // nulled, so page_is_ours turns false and exit takes its quit path.
    self->sink_.queue().close();
    self->dialogs_.set_parent(nullptr);
    self->window_ = nullptr;
    self->view_ = nullptr;
    gtk_main_quit();
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    // This names the application to the automation session.
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, self->config_.product_name.c_str());
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), self);
  }

  static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
    // Automation drives the one existing view instead of a new one.
    return static_cast<GtkShell*>(data)->view_;
  }

  // Declaration order matters here: app_origin_ and dialogs_ are initialized from config_, which
  // must come first.
  ShellConfig config_;
  std::string app_origin_;
  shell::StateRegistry registry_;
  CommandTable table_;
  QueuedEventSink sink_;
  GtkDialogService dialogs_{config_.automation};
  SetupHook setup_hook_;
  // Atomic because restart may be called from any thread, while run reads the flag on the main
  // thread.
  std::atomic<bool> restart_requested_ = false;
  std::vector<guint> stop_sources_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
};

}  // namespace

// Returns false when GTK cannot start, instead of ending the process as gtk_init would.
bool init_gtk(int& argc, char**& argv) { return gtk_init_check(&argc, &argv); }

std::unique_ptr<Shell> Shell::create(ShellConfig config) {
  // Both names are set before any window exists, so the window and the desktop see them from the
  // start.
  g_set_prgname(config.identifier.c_str());
  g_set_application_name(config.product_name.c_str());
  return std::make_unique<GtkShell>(std::move(config));
}

}  // namespace shell_gtk
