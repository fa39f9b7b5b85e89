#pragma once

#include <gtk/gtk.h>

#include "shell/dialog_service.hpp"

namespace shell_gtk {

// Open and save dialogs as GtkFileChooserNative, shown on the main thread (requests may come
// from any thread); each callback runs on a worker thread of its own once the dialog closes.
class GtkDialogService final : public shell::DialogService {
 public:
  // The dialogs' parent; null until the window exists and again after it closed.
  void set_parent(GtkWindow* parent) { parent_ = parent; }

  void pick_file(shell::FileDialogRequest request, shell::FileDialogCallback done) override;
  void save_file(shell::FileDialogRequest request, shell::FileDialogCallback done) override;

 private:
  void show(GtkFileChooserAction action, shell::FileDialogRequest request,
            shell::FileDialogCallback done);

  GtkWindow* parent_ = nullptr;  // main thread only
};

}  // namespace shell_gtk
