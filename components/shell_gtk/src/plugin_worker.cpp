/*
 * The constructor starts the named thread on run; post queues a job under the mutex and wakes it;
 * run takes the jobs one at a time.
 */
#include "plugin_worker.hpp"

#include <utility>

#include "concurrency/thread.hpp"

namespace shell_gtk {

PluginWorker::PluginWorker(std::string name)
    : name_(std::move(name)),
      thread_(concurrency::start_thread(name_, [this](std::stop_token stop) { run(stop); })) {}

void PluginWorker::post(Job job) {
  std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
  wake_.notify_one();
}

void PluginWorker::run(const std::stop_token& stop) {
  std::unique_lock lock(mutex_);
  // A stop with jobs still queued satisfies the predicate, so the wait returns true and the
  // explicit stop check ends the loop.
  while (wake_.wait(lock, stop, [&] { return !jobs_.empty(); }) && !stop.stop_requested()) {
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // The lock is dropped while the job runs, so post can queue more jobs meanwhile.
    lock.unlock();
    concurrency::run_guarded(name_, [&] { job(stop); });
    job = nullptr;  // what the job holds goes before the lock is taken again
    lock.lock();
  }
}

}  // namespace shell_gtk
