#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace shell_gtk {

// Runs a plugin's jobs one after the other on a thread of its own, so that calls that wait on the
// network never hold the main thread. Destroying the worker stops the job in progress through its
// stop token, drops the jobs not started and joins the thread. What escapes a job is reported as a
// panic of the thread, which goes on with the next job.
class PluginWorker {
 public:
  using Job = std::function<void(std::stop_token)>;

  explicit PluginWorker(std::string name);
  PluginWorker(const PluginWorker&) = delete;
  PluginWorker& operator=(const PluginWorker&) = delete;

  void post(Job job);

 private:
  void run(const std::stop_token& stop);

  const std::string name_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<Job> jobs_;
  std::jthread thread_;  // last: stopped and joined before the members above go
};

}  // namespace shell_gtk
