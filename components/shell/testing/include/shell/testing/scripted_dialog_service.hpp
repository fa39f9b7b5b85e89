#pragma once

#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "shell/dialog_service.hpp"

namespace shell::testing {

// Answers each dialog with the next scripted choice (nothing once the script is used up), on a
// thread of its own as the real dialogs do, and keeps the requests it saw.
class ScriptedDialogService final : public DialogService {
 public:
  ~ScriptedDialogService() override {
    std::lock_guard lock(mutex_);
    for (auto& thread : threads_) thread.join();
  }

  void answer_next(std::optional<std::filesystem::path> choice) {
    std::lock_guard lock(mutex_);
    choices_.push_back(std::move(choice));
  }
  std::vector<FileDialogRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  void pick_file(FileDialogRequest request, FileDialogCallback done) override {
    answer(std::move(request), std::move(done));
  }
  void save_file(FileDialogRequest request, FileDialogCallback done) override {
    answer(std::move(request), std::move(done));
  }

 private:
  void answer(FileDialogRequest request, FileDialogCallback done) {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
    std::optional<std::filesystem::path> choice;
    if (!choices_.empty()) {
      choice = std::move(choices_.front());
      choices_.pop_front();
    }
    threads_.emplace_back([done = std::move(done), choice = std::move(choice)] { done(choice); });
  }

  mutable std::mutex mutex_;
  std::deque<std::optional<std::filesystem::path>> choices_;
  std::vector<FileDialogRequest> requests_;
  std::vector<std::thread> threads_;
};

}  // namespace shell::testing
