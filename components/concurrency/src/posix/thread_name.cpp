#include <pthread.h>

#include <string>

#include "concurrency/thread.hpp"

namespace concurrency {

void name_this_thread(std::string_view name) noexcept {
  char text[kLongestThreadName + 1] = {};
  name.copy(text, kLongestThreadName);
  // Fails only for a name longer than the system keeps, which the cut above rules out.
  pthread_setname_np(pthread_self(), text);
}

}  // namespace concurrency
