/*
 * Shows file dialogs for open and save, or answers them from a script file in automation runs.
 * Every request is posted to the main thread, where show either builds a GtkFileChooserNative with
 * its filters, start folder and suggested name, or asks ScriptedAnswers for the next answer.
 * on_response reads the chosen file and releases the dialog. Every result, real or scripted,
 * reaches its callback through answer on a new detached thread.
 */
#include "gtk_dialog_service.hpp"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include "concurrency/thread.hpp"
#include "json/quoted.hpp"
#include "logging/targets.hpp"
#include "main_thread.hpp"

namespace shell_gtk {
namespace {

std::string_view kind_word(DialogKind kind) { return kind == DialogKind::Open ? "open" : "save"; }

// Hands the answer to the request's callback on a worker thread, as every dialog does.
void answer(shell::FileDialogCallback done, std::optional<std::filesystem::path> chosen) {
  concurrency::start_thread("file dialog", [done = std::move(done), chosen = std::move(chosen)] {
    done(chosen);
  }).detach();
}

// A heap box for the callback, passed to GTK as the signal's user data. on_response adopts it into
// a unique_ptr and deletes it.
struct OpenDialog {
  shell::FileDialogCallback done;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<OpenDialog> open(static_cast<OpenDialog*>(data));
  std::optional<std::filesystem::path> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    // An accepted dialog that yields no file name is answered like a cancel.
    if (gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = std::filesystem::path(file);
      g_free(file);
    }
  }
  // This drops the reference taken by gtk_file_chooser_native_new.
  g_object_unref(dialog);
  answer(std::move(open->done), std::move(chosen));
}

}  // namespace

std::expected<std::vector<ScriptedAnswer>, std::string> parse_scripted_answers(
    std::string_view text) {
  std::vector<ScriptedAnswer> answers;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // A CRLF line ending is stripped, so files written with Windows line endings parse the same.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;

    // The word ends at the first space and the rest is the path as written. "open  /x" gives the
    // path " /x", which is not absolute and fails.
    const auto space = line.find(' ');
    const std::string_view word = line.substr(0, space);
    ScriptedAnswer parsed;
    if (word == "open") {
      parsed.kind = DialogKind::Open;
    } else if (word == "save") {
      parsed.kind = DialogKind::Save;
    } else {
      return std::unexpected("line " + std::to_string(number) + ": \"open\" or \"save\" expected");
    }
    if (space != std::string_view::npos) {
      const std::filesystem::path chosen(line.substr(space + 1));
      if (!chosen.is_absolute()) {
        return std::unexpected("line " + std::to_string(number) + ": not an absolute path");
      }
      parsed.chosen = chosen;
    }
    answers.push_back(std::move(parsed));
  }
  return answers;
}

std::optional<std::filesystem::path> scripted_answers_file(bool automation) {
  if (!automation) return std::nullopt;
  const char* file = std::getenv(kDialogAnswersVariable);
  // An empty value counts as unset.
  if (file == nullptr || *file == '\0') return std::nullopt;
  return std::filesystem::path(file);
}

std::optional<std::filesystem::path> ScriptedAnswers::next(DialogKind kind) {
  logging::Target& log = logging::targets::shell_dialogs;
  // The file is read afresh on every call, and only used_ carries over between dialogs.
  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    log->error("scripted {} dialog: cannot read {}", kind_word(kind),
               json::debug_excerpt(file_.string(), json::path_excerpt_bytes));
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const auto answers = parse_scripted_answers(text.str());
  if (!answers) {
    log->error("scripted {} dialog: {}: {}", kind_word(kind),
               json::debug_excerpt(file_.string(), json::path_excerpt_bytes), answers.error());
    return std::nullopt;
  }
  // With two answers in the file and used_ at 2, this dialog has no answer left.
  if (used_ >= answers->size()) {
    log->error("scripted {} dialog: no answer left in {}", kind_word(kind),
               json::debug_excerpt(file_.string(), json::path_excerpt_bytes));
    return std::nullopt;
  }
  // used_ is advanced before the kind check, so an answer written for the other kind of dialog is
  // used up. The log then quotes its 1-based number.
  const ScriptedAnswer& scripted = (*answers)[used_++];
  if (scripted.kind != kind) {
    log->error("scripted {} dialog: answer {} was written for the {} dialog", kind_word(kind),
               used_, kind_word(scripted.kind));
    return std::nullopt;
  }
  log->info("scripted {} dialog answered {}", kind_word(kind),
            scripted.chosen ? scripted.chosen->string() : std::string("cancel"));
  return scripted.chosen;
}

GtkDialogService::GtkDialogService(bool automation) {
  // scripted_ is set only in automation runs where the variable names a file. Every other run
  // shows real dialogs.
  if (auto file = scripted_answers_file(automation)) scripted_.emplace(std::move(*file));
}

void GtkDialogService::pick_file(shell::FileDialogRequest request, shell::FileDialogCallback done) {
  show(GTK_FILE_CHOOSER_ACTION_OPEN, std::move(request), std::move(done));
}

void GtkDialogService::save_file(shell::FileDialogRequest request, shell::FileDialogCallback done) {
  show(GTK_FILE_CHOOSER_ACTION_SAVE, std::move(request), std::move(done));
}

void GtkDialogService::show(GtkFileChooserAction action, shell::FileDialogRequest request,
                            shell::FileDialogCallback done) {
  // The lambda captures this, so the service must outlive every posted request. It is mutable so
  // that done can be moved out of it.
  post_to_main([this, action, request = std::move(request), done = std::move(done)]() mutable {
    const bool save = action == GTK_FILE_CHOOSER_ACTION_SAVE;
    if (scripted_) {
      // Scripted answers also go through answer, so callbacks always run on a worker thread, just
      // as with a real dialog.
      answer(std::move(done), scripted_->next(save ? DialogKind::Save : DialogKind::Open));
      return;
    }
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        request.title.c_str(), parent_, action, save ? "_Save" : "_Open", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    for (const auto& filter : request.filters) {
      GtkFileFilter* gtk_filter = gtk_file_filter_new();
      gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
      for (const auto& extension : filter.extensions) {
        // Each extension becomes a glob: "png" gives "*.png".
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
    // The OpenDialog box now belongs to on_response.
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), new OpenDialog{std::move(done)});
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  });
}

}  // namespace shell_gtk
