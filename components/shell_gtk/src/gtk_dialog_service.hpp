#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/dialog_service.hpp"

namespace shell_gtk {

// The environment variable naming a file of scripted dialog answers. It is read only when the
// program runs with --automation, where a test drives the window and no one is there to choose.
inline constexpr const char* kDialogAnswersVariable = "DREVANE_DIALOG_ANSWERS";

enum class DialogKind { Open, Save };

// One scripted answer: the dialog it is meant for and the chosen file, or none for "cancelled".
struct ScriptedAnswer {
  DialogKind kind = DialogKind::Open;
  std::optional<std::filesystem::path> chosen;
  bool operator==(const ScriptedAnswer&) const = default;
};

// Reads scripted answers, one per line, used in order: "open <absolute path>" or "save <absolute
// path>" chooses that file, "open" or "save" alone cancels that dialog; blank lines are skipped.
// Anything else fails with the line's number.
std::expected<std::vector<ScriptedAnswer>, std::string> parse_scripted_answers(
    std::string_view text);

// The answers file of this run: the variable's value when `automation` is set, nothing otherwise
// (the variable is then not even looked at).
std::optional<std::filesystem::path> scripted_answers_file(bool automation);

// Answers dialogs from a file instead of a user. The file is read again at each dialog, so that a
// test may append the answer just before it opens the dialog; the n-th dialog takes the n-th
// answer. A missing file, a malformed one, no answer left or an answer meant for the other kind of
// dialog are logged and answered as "cancelled".
class ScriptedAnswers {
 public:
  explicit ScriptedAnswers(std::filesystem::path file) : file_(std::move(file)) {}
  std::optional<std::filesystem::path> next(DialogKind kind);

 private:
  std::filesystem::path file_;
  std::size_t used_ = 0;
};

// Open and save dialogs as GtkFileChooserNative, shown on the main thread (requests may come
// from any thread); each callback runs on a worker thread of its own once the dialog closes.
// In an automation run with an answers file, no dialog is shown: the file answers instead.
class GtkDialogService final : public shell::DialogService {
 public:
  explicit GtkDialogService(bool automation);

  // The dialogs' parent; null until the window exists and again after it closed.
  void set_parent(GtkWindow* parent) { parent_ = parent; }

  void pick_file(shell::FileDialogRequest request, shell::FileDialogCallback done) override;
  void save_file(shell::FileDialogRequest request, shell::FileDialogCallback done) override;

 private:
  void show(GtkFileChooserAction action, shell::FileDialogRequest request,
            shell::FileDialogCallback done);

  GtkWindow* parent_ = nullptr;              // main thread only
  std::optional<ScriptedAnswers> scripted_;  // main thread only
};

}  // namespace shell_gtk
