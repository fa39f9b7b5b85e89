/*
 * Tests the updater plugin's page commands "check" and "download_and_install" against a local
 * server and a key pair made per test. The fixture writes an executable target file in its own
 * folder. serve scripts the manifest and the download, add puts the plugin into the command table,
 * and call dispatches a command and waits for its answer. The checks cover answers off the calling
 * thread, progress events, a signature refusal that leaves the target untouched, removal of a
 * leftover partial download, and calls made after the plugin's owner is gone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <nlohmann/json.hpp>
#include <span>
#include <thread>

#include "logging/testing/log_capture.hpp"
#include "net/testing/local_server.hpp"
#include "shell/testing/fake_app_handle.hpp"
#include "shell_gtk/command_table.hpp"
#include "shell_gtk/plugins.hpp"
#include "updater/testing/minisign_signer.hpp"

namespace shell_gtk {
namespace {

using net::testing::LocalServer;
using net::testing::Reply;
using namespace std::chrono_literals;

// A call's answer and the thread it came from.
struct Answer {
  shell::CommandResult result;
  std::thread::id thread;
};

// The updater plugin as the page reaches it, on a temporary program file, against a local update
// server that offers 0.5.0 of a file signed with a key made here.
class UpdaterCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    // Naming the folder after the process and the test keeps tests apart, and removing it first
    // clears anything an earlier run left behind.
    folder_ = std::filesystem::temp_directory_path() /
              ("drevane-updater-plugin-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    target_ = folder_ / "drevane";
    // The target starts as "old program" with mode 0755, and the install test expects that mode to
    // survive the replacement.
    std::ofstream(target_) << "old program";
    ::chmod(target_.c_str(), 0755);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Serves the manifest offering `version` at /latest.json and `served` at /drevane, the manifest
  // carrying the signature of `signed_file`.
  void serve(const std::string& version, const std::string& signed_file,
             const std::string& served) {
    // The signature covers signed_file while the server sends served, so passing two different
    // texts gives a download whose signature does not match.
    const auto signature =
        updater::testing::base64(updater::testing::sign(bytes(signed_file), pair_));
    const auto manifest =
        nlohmann::json{{"version", version},
                       {"notes", "Smoother kerbs"},
                       {"pub_date", "2026-12-01T10:00:00Z"},
                       {"platforms",
                        {{std::string(updater::current_platform()),
                          {{"url", server_.url("/drevane")}, {"signature", signature}}}}}}
            .dump();
    // The manifest and payload are copied into the script, which answers /latest.json with the
    // manifest and any other path with the payload.
    server_.set_script([manifest, served](const net::testing::Request& request) {
      return request.path == "/latest.json" ? Reply::ok(manifest)
                                            : Reply::ok(served, "application/octet-stream");
    });
  }

  std::shared_ptr<shell_gtk::UpdaterPlugin> add(const std::string& manifest_url) {
    // The installed version is 0.4.0, so the check below answers with a release only for an offer
    // above it.
    updater::UpdaterConfig config{.manifest_url = manifest_url,
                                  .public_key = updater::testing::public_key_setting(pair_),
                                  .current_version = "0.4.0",
                                  .target = target_};
    config.check_limits.total = 10s;
    config.download_limits.stall = 10s;
    // The returned pointer owns the plugin; tests keep it for their calls, because once it is
    // dropped, later calls are refused.
    return add_updater_plugin(table_, app_, std::move(config));
  }

  // Dispatches the call as the bridge does and waits for its answer.
  Answer call(std::string_view name) {
    std::promise<Answer> answered;
    // The recorded thread id lets tests tell an answer given on a worker from one given inside the
    // dispatch.
    table_.dispatch(name, nlohmann::json::object(), [&answered](shell::CommandResult result) {
      answered.set_value({std::move(result), std::this_thread::get_id()});
    });
    auto answer = answered.get_future();
    EXPECT_EQ(answer.wait_for(30s), std::future_status::ready) << name;
    return answer.get();
  }

  std::string target_text() const {
    std::ifstream in(target_);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Views the string's bytes as unsigned for the signer, without copying, so the view lasts only
  // as long as the string.
  static std::span<const std::uint8_t> bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  }

  // Captures the updater and panic loggers, so tests can count or compare what was logged.
  logging::testing::LogCapture log_{"shell::updater", "panic"};
  std::filesystem::path folder_;
  std::filesystem::path target_;
  updater::testing::KeyPair pair_ = updater::testing::make_key_pair();
  // No script is set until serve, or a test, sets one.
  LocalServer server_{nullptr};
  shell::testing::FakeAppHandle app_;
  CommandTable table_;
  // The download test expects at least one Progress event between Started and Finished for this
  // payload.
  const std::string new_program_ = std::string(300'000, 'p') + "new program";
};

TEST_F(UpdaterCalls, WithoutAnUpdateAddressCheckAnswersNullAtOnce) {
  const auto plugin = add("");
  std::optional<shell::CommandResult> answer;
  table_.dispatch("plugin:updater|check", nlohmann::json::object(),
                  [&](shell::CommandResult result) { answer = std::move(result); });
  ASSERT_TRUE(answer.has_value());  // answered inside the dispatch, without a worker
  EXPECT_EQ(*answer, shell::CommandResult(nlohmann::json()));
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(UpdaterCalls, CheckAnswersTheNewerReleaseOrNullOffTheCallingThread) {
  struct Case {
    const char* offered;
    nlohmann::ordered_json answer;  // keys in the order the page gets them
  };
  const Case cases[] = {
      {"0.5.0",
       {{"version", "0.5.0"},
        {"currentVersion", "0.4.0"},
        {"date", "2026-12-01T10:00:00Z"},
        {"body", "Smoother kerbs"}}},
      {"0.4.0", nullptr},
      {"0.3.9", nullptr},
  };
  // The same plugin checks three times while the server's offer changes, so each check asks the
  // server afresh.
  const auto plugin = add(server_.url("/latest.json"));
  for (const auto& c : cases) {
    serve(c.offered, new_program_, new_program_);
    const auto answer = call("plugin:updater|check");
    EXPECT_EQ(answer.result, shell::CommandResult(c.answer)) << c.offered;
    EXPECT_NE(answer.thread, std::this_thread::get_id()) << c.offered;
  }

  // A 500 from the server becomes an error answer that quotes the status.
  server_.set_script([](const net::testing::Request&) { return Reply::with_status(500); });
  EXPECT_EQ(
      call("plugin:updater|check").result,
      shell::CommandResult(std::unexpected(nlohmann::json("the update check failed: status 500"))));
}

TEST_F(UpdaterCalls, DownloadAndInstallStreamsItsProgressToThePageAndReplacesTheTarget) {
  const auto plugin = add(server_.url("/latest.json"));
  serve("0.5.0", new_program_, new_program_);
  // The check runs first and must find 0.5.0 before download_and_install is called.
  ASSERT_TRUE(call("plugin:updater|check").result->is_object());

  const auto answer = call("plugin:updater|download_and_install");
  EXPECT_EQ(answer.result, shell::CommandResult(nlohmann::json()));
  EXPECT_NE(answer.thread, std::this_thread::get_id());
  EXPECT_EQ(target_text(), new_program_);
  struct stat info {};
  ASSERT_EQ(::stat(target_.c_str(), &info), 0);
  // Only the permission bits are compared, so the replaced file must keep 0755.
  EXPECT_EQ(info.st_mode & 07777, 0755u);

  // The page's update dialog listens to "updater://download" only.
  const auto events = app_.sink.events();
  for (const auto& emitted : events) EXPECT_EQ(emitted.event, "updater://download");
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(
      events.front().payload,
      (nlohmann::json{{"event", "Started"}, {"data", {{"contentLength", new_program_.size()}}}}));
  EXPECT_EQ(events.back().payload, (nlohmann::json{{"event", "Finished"}}));
  std::uint64_t received = 0;
  // Progress events are those between the first and the last, and their chunkLength values must
  // add up exactly to the content length.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    ASSERT_EQ(events[i].payload.at("event"), "Progress");
    received += events[i].payload.at("data").at("chunkLength").get<std::uint64_t>();
  }
  EXPECT_EQ(received, new_program_.size());
}

TEST_F(UpdaterCalls, ATamperedDownloadIsRefusedAndTheTargetStaysAsItWas) {
  const auto plugin = add(server_.url("/latest.json"));
  serve("0.5.0", new_program_, new_program_ + "with something added");
  ASSERT_TRUE(call("plugin:updater|check").result->is_object());

  EXPECT_EQ(call("plugin:updater|download_and_install").result,
            shell::CommandResult(std::unexpected(nlohmann::json(
                "the update was not installed: the signature does not match the file"))));
  EXPECT_EQ(target_text(), "old program");
  // Only the target remains in the folder, so the refused download leaves no file behind, and the
  // refusal is logged exactly once.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_EQ(log_.count("the update was not installed: the signature does not match the file"), 1u);
}

TEST_F(UpdaterCalls, AtStartTheFileOfADownloadThatDidNotEndIsRemovedBeforeAnyCall) {
  // A file named after the target plus ".update-" and a suffix is taken as left by a download that
  // did not end.
  const auto stale = folder_ / "drevane.update-Ab12Cd";
  std::ofstream(stale) << "half a download";
  const auto plugin = add(server_.url("/latest.json"));
  serve("0.4.0", new_program_, new_program_);
  call("plugin:updater|check");  // runs after the removal, on the same thread

  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_EQ(target_text(), "old program");
  EXPECT_EQ(log_.lines(), (std::vector<logging::testing::LogLine>{
                              {spdlog::level::info, "removed " + stale.string() +
                                                        ", left by a download that did not end"}}));
}

TEST_F(UpdaterCalls, CallsAfterTheOwnerIsGoneAreRefused) {
  // The plugin's owner is released before any call, while the command entry stays in the table.
  add(server_.url("/latest.json")).reset();
  EXPECT_EQ(call("plugin:updater|check").result,
            shell::CommandResult(std::unexpected(nlohmann::json("the updater has stopped"))));
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
}  // namespace shell_gtk
