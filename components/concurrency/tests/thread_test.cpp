/*
 * Tests start_thread and panic reporting. The fixture installs a reporter that collects every
 * panic under a mutex and removes it after each test. The tests check that an escaping exception,
 * standard or not, is logged on the "panic" target and reported with the thread's name, that a
 * body taking a stop token gets the jthread's own, that the name the system shows is cut to 15
 * bytes, and that a throwing reporter does not end the process.
 */
#include "concurrency/thread.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

#include <atomic>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "logging/testing/log_capture.hpp"

namespace concurrency {
namespace {

// The name the calling thread shows in the system's tools; nothing where the system cannot say.
std::optional<std::string> current_thread_name() {
#ifdef _WIN32
  using GetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  // GetThreadDescription is looked up at run time; on a system without it the name is reported as
  // unknown.
  const auto describe = reinterpret_cast<GetThreadDescriptionFunction>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
  PWSTR text = nullptr;
  if (!describe || FAILED(describe(GetCurrentThread(), &text))) return std::nullopt;
  std::string name;
  // Each UTF-16 unit is narrowed to one byte; the names used here are ASCII.
  for (const wchar_t* unit = text; *unit != 0; ++unit) name += static_cast<char>(*unit);
  // The description buffer is allocated by the system and must be released with LocalFree.
  LocalFree(text);
  return name;
#else
  // 16 bytes: the 15-byte name limit plus the terminator.
  char name[kLongestThreadName + 1] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) return std::nullopt;
  return name;
#endif
}

class ThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_panic_reporter([this](const Panic& panic) {
      std::lock_guard lock(mutex_);
      panics_.push_back(panic);
    });
  }
  // The reporter captures this, so it is removed before the fixture is destroyed.
  void TearDown() override { set_panic_reporter({}); }

  std::vector<Panic> panics() {
    std::lock_guard lock(mutex_);
    return panics_;
  }

 private:
  std::mutex mutex_;
  std::vector<Panic> panics_;
};

TEST_F(ThreadTest, EscapingExceptionIsLoggedAndReportedWithTheThreadName) {
  logging::testing::LogCapture log("panic");
  // join returns only after the body has run and run_guarded has reported, so panics() below sees
  // both panics.
  start_thread("effects", [] { throw std::runtime_error("boom"); }).join();
  start_thread("odd", [] { throw 42; }).join();

  const auto seen = panics();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].thread, "effects");
  EXPECT_EQ(seen[0].message, "boom");
  // An exception carries no source location, so file stays empty.
  EXPECT_TRUE(seen[0].file.empty());
  EXPECT_EQ(seen[1].message, "unknown exception");
  EXPECT_EQ(log.lines()[0].level, spdlog::level::critical);
  EXPECT_EQ(log.lines()[0].text, "thread 'effects' panicked: boom");
}

TEST_F(ThreadTest, BodyGetsTheThreadsStopToken) {
  std::atomic<bool> stopped{false};
  {
    // Leaving the scope destroys the jthread, which requests stop and joins, so the loop has ended
    // before the check.
    auto thread = start_thread("loop", [&](std::stop_token stop) {
      while (!stop.stop_requested()) std::this_thread::yield();
      stopped = true;
    });
  }
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(panics().empty());
}

TEST_F(ThreadTest, ThreadShowsItsNameCutToWhatTheSystemKeeps) {
  struct Case {
    std::string given;
    std::string shown;
  };
  // "car state emitter" is 17 bytes and is shown cut to its first 15; a name of exactly 15 bytes
  // stays whole.
  const Case cases[] = {
      {"effects", "effects"},
      {"telemetry-acevo", "telemetry-acevo"},
      {"car state emitter", "car state emitt"},
  };
  for (const auto& c : cases) {
    std::optional<std::string> seen;
    start_thread(c.given, [&] { seen = current_thread_name(); }).join();
    // Where the name cannot be read back, the test is skipped rather than failed.
    if (!seen) GTEST_SKIP() << "the system does not tell a thread's name";
    EXPECT_EQ(*seen, c.shown) << c.given;
  }
}

TEST_F(ThreadTest, ThrowingReporterDoesNotEndTheProcess) {
  // This replaces the fixture's reporter; report_panic catches the std::exception it throws.
  set_panic_reporter([](const Panic&) { throw std::runtime_error("reporter down"); });
  start_thread("t", [] { throw std::runtime_error("boom"); }).join();
  // Getting here means the thrown reporter did not terminate the process.
  SUCCEED();
}

}  // namespace
}  // namespace concurrency
