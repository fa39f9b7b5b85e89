#include "gtk_dialog_service.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "concurrency/thread.hpp"
#include "main_thread.hpp"

namespace shell_gtk {
namespace {

struct OpenDialog {
  shell::FileDialogCallback done;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<OpenDialog> open(static_cast<OpenDialog*>(data));
  std::optional<std::filesystem::path> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = std::filesystem::path(file);
      g_free(file);
    }
  }
  g_object_unref(dialog);
  concurrency::start_thread("file dialog", [done = std::move(open->done), chosen] {
    done(chosen);
  }).detach();
}

}  // namespace

void GtkDialogService::pick_file(shell::FileDialogRequest request, shell::FileDialogCallback done) {
  show(GTK_FILE_CHOOSER_ACTION_OPEN, std::move(request), std::move(done));
}

void GtkDialogService::save_file(shell::FileDialogRequest request, shell::FileDialogCallback done) {
  show(GTK_FILE_CHOOSER_ACTION_SAVE, std::move(request), std::move(done));
}

void GtkDialogService::show(GtkFileChooserAction action, shell::FileDialogRequest request,
                            shell::FileDialogCallback done) {
  post_to_main([this, action, request = std::move(request), done = std::move(done)]() mutable {
    const bool save = action == GTK_FILE_CHOOSER_ACTION_SAVE;
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        request.title.c_str(), parent_, action, save ? "_Save" : "_Open", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    for (const auto& filter : request.filters) {
      GtkFileFilter* gtk_filter = gtk_file_filter_new();
      gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
      for (const auto& extension : filter.extensions) {
        gtk_file_filter_add_pattern(gtk_filter, ("*." + extension).c_str());
      }
      gtk_file_chooser_add_filter(chooser, gtk_filter);  // takes the filter
    }
    if (request.start_folder) {
      gtk_file_chooser_set_current_folder(chooser, request.start_folder->c_str());
    }
    if (save) {
      gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
      if (request.suggested_name) {
        gtk_file_chooser_set_current_name(chooser, request.suggested_name->c_str());
      }
    }
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), new OpenDialog{std::move(done)});
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  });
}

}  // namespace shell_gtk
