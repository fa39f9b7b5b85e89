/*
 * Tests Updater end to end against a local HTTP server. check() fetches a JSON manifest and
 * compares its version with the configured current version. It offers a release only when that
 * version is newer, and then only if the configured platform has an entry. download_and_install()
 * must follow a successful check. It fetches the file named in the manifest and verifies its
 * minisign signature against the configured public key. Only then does it replace the target,
 * reporting Started, Progress and Finished events. The failure cases cover bad manifests, HTTP
 * errors, wrong signatures, size and stall limits and memory use. Each leaves the old program and
 * no extra file in the folder.
 */
#include "updater/updater.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stop_token>
#include <thread>

#include "concurrency/stop_wait.hpp"
#include "net/testing/local_server.hpp"
#include "updater/json.hpp"
#include "updater/testing/minisign_signer.hpp"

namespace updater {
namespace {

using net::testing::LocalServer;
using net::testing::Reply;
using namespace std::chrono_literals;

// Builds a manifest with one platform entry. The default "sig" is no valid signature, which is
// enough for tests that only check or that never finish a download.
std::string manifest(const std::string& version, const std::string& url = "https://x/drevane",
                     const std::string& signature = "sig",
                     const std::string& platform = "linux-x86_64") {
  return nlohmann::json{{"version", version},
                        {"notes", "Faster start"},
                        {"pub_date", "2026-12-01T10:00:00Z"},
                        {"platforms", {{platform, {{"url", url}, {"signature", signature}}}}}}
      .dump();
}

// Every test runs as version 0.4.0 on linux-x86_64. The short connect and total limits keep
// failing cases fast.
UpdaterConfig config_for(std::string manifest_url, std::string public_key = {},
                         std::filesystem::path target = {}) {
  UpdaterConfig config{.manifest_url = std::move(manifest_url),
                       .public_key = std::move(public_key),
                       .current_version = "0.4.0",
                       .target = std::move(target)};
  config.platform = "linux-x86_64";
  config.check_limits.connect = 2s;
  config.check_limits.total = 5s;
  config.download_limits.stall = 5s;
  return config;
}

TEST(UpdaterCheckTest, AnswersTheNewerReleaseOrNone) {
  struct Case {
    const char* name;
    Reply reply;
    bool ok;
    const char* offered;  // nullptr: no update
  };
  // The two other-platform cases show the order of checks. When the version is not newer the
  // answer is "no update" even without a matching platform. A newer version without one is an
  // error. A pre-release of 0.4.0 ranks below it, so it is not offered.
  const Case cases[] = {
      {"newer", Reply::ok(manifest("0.5.0")), true, "0.5.0"},
      {"newer patch", Reply::ok(manifest("v0.4.1")), true, "v0.4.1"},
      {"same", Reply::ok(manifest("0.4.0")), true, nullptr},
      {"older", Reply::ok(manifest("0.3.9")), true, nullptr},
      {"pre-release of the running one", Reply::ok(manifest("0.4.0-rc.1")), true, nullptr},
      {"not newer, other platform only", Reply::ok(manifest("0.4.0", "u", "s", "windows-x86_64")),
       true, nullptr},
      {"newer, other platform only", Reply::ok(manifest("0.5.0", "u", "s", "windows-x86_64")),
       false, nullptr},
      {"bad version", Reply::ok(manifest("five")), false, nullptr},
      {"not JSON", Reply::ok("{\"version\": "), false, nullptr},
      {"no platforms", Reply::ok("{\"version\": \"0.5.0\"}"), false, nullptr},
      {"not found", Reply::not_found(), false, nullptr},
      {"server error", Reply::with_status(500, manifest("0.5.0")), false, nullptr},
      {"malformed answer", Reply::malformed(), false, nullptr},
      {"cut off", Reply::cut_off(manifest("0.5.0")), false, nullptr},
      {"no length", Reply::no_length(manifest("0.5.0")), true, "0.5.0"},
  };
  for (const auto& c : cases) {
    LocalServer server([&](const net::testing::Request&) { return c.reply; });
    Updater updater(config_for(server.url("/orvik/prod/latest.json")));
    const auto answer = updater.check();
    ASSERT_EQ(answer.has_value(), c.ok) << c.name;
    // Even failing cases must have requested exactly the manifest path; at(0) throws if no request
    // arrived.
    EXPECT_EQ(server.requests().at(0).path, "/orvik/prod/latest.json");
    // The answer nests two levels: the outer level holds an error, the inner one holds "no
    // update".
    if (!answer) continue;
    ASSERT_EQ(answer->has_value(), c.offered != nullptr) << c.name;
    if (!*answer) continue;
    // The version is echoed as the manifest wrote it, "v" prefix included. currentVersion comes
    // from the config, date from pub_date and body from notes.
    EXPECT_EQ(
        to_json(**answer).dump(),
        fmt::format(R"({{"version":"{}","currentVersion":"0.4.0","date":"2026-12-01T10:00:00Z",)"
                    R"("body":"Faster start"}})",
                    c.offered))
        << c.name;
  }
}

TEST(UpdaterCheckTest, NoAddressMeansNoUpdateWithoutAsking) {
  // An empty manifest address yields "no update" without contacting anything and without an error.
  Updater updater(config_for(""));
  const auto answer = updater.check();
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->has_value());
}

TEST(UpdaterCheckTest, RefusedAndUnreachableAddressesAreErrors) {
  LocalServer plain([](const net::testing::Request&) { return Reply::ok(manifest("0.5.0")); });
  // A plain http address, a port nobody listens on, and an https address on the local server's
  // port must each fail.
  for (const auto& url :
       {std::string("http://updates.example.com/latest.json"), LocalServer::closed_url("/l.json"),
        "https://127.0.0.1:" + std::to_string(plain.port()) + "/latest.json"}) {
    auto config = config_for(url);
    // A shorter connect limit keeps the unreachable cases from waiting the full two seconds.
    config.check_limits.connect = 500ms;
    Updater updater(config);
    EXPECT_FALSE(updater.check().has_value()) << url;
  }
}

class UpdaterDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("drevane-updater-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    target_ = folder_ / "drevane";
    std::ofstream(target_) << "old program";
    ::chmod(target_.c_str(), 0751);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string target_text() const {
    std::ifstream in(target_);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // One entry means only the program remains, with no staged or partial download left beside it.
  std::size_t files_in_folder() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder_),
                                                  std::filesystem::directory_iterator()));
  }

  // Serves the manifest at /latest.json and `file` (as `reply`) at /drevane.
  std::unique_ptr<LocalServer> serve(const std::string& signature, Reply file_reply) {
    // The manifest must contain the server's own address, known only once the server exists. So it
    // starts with no script, and the script is set afterwards. The lambda copies what it serves.
    auto server = std::make_unique<LocalServer>(nullptr);
    const auto manifest_text = manifest("0.5.0", server->url("/drevane"), signature);
    server->set_script([manifest_text, file_reply](const net::testing::Request& request) {
      return request.path == "/latest.json" ? Reply::ok(manifest_text) : file_reply;
    });
    return server;
  }

  std::filesystem::path folder_;
  std::filesystem::path target_;
  testing::KeyPair pair_ = testing::make_key_pair();
  // 200000 'n' characters followed by "new program", so the body is 200011 bytes.
  std::string file_ = std::string(200'000, 'n') + "new program";
};

TEST_F(UpdaterDownloadTest, GoodSignatureReplacesTheProgramKeepingItsMode) {
  // Here the manifest carries the signature file in base64. The unknown-length test passes it raw,
  // so both forms must be accepted.
  const auto signature = testing::base64(
      testing::sign({reinterpret_cast<const std::uint8_t*>(file_.data()), file_.size()}, pair_));
  const auto server = serve(signature, Reply::ok(file_, "application/octet-stream"));
  Updater updater(
      config_for(server->url("/latest.json"), testing::public_key_setting(pair_), target_));
  ASSERT_TRUE(updater.check().value().has_value());

  std::vector<nlohmann::ordered_json> events;
  const auto installed =
      updater.download_and_install([&](const DownloadEvent& e) { events.push_back(to_json(e)); });
  ASSERT_TRUE(installed.has_value()) << installed.error();
  EXPECT_EQ(target_text(), file_);
  struct stat info {};
  ASSERT_EQ(::stat(target_.c_str(), &info), 0);
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits. The new program must
  // carry over the old 0751.
  EXPECT_EQ(info.st_mode & 07777, 0751u);
  EXPECT_EQ(files_in_folder(), 1u);

  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front().dump(),
            fmt::format(R"({{"event":"Started","data":{{"contentLength":{}}}}})", file_.size()));
  EXPECT_EQ(events.back().dump(), R"({"event":"Finished"})");
  std::uint64_t received = 0;
  // Every event between Started and Finished must be Progress, and their chunk lengths must add up
  // to the full body size.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i].at("event"), "Progress");
    received += events[i].at("data").at("chunkLength").get<std::uint64_t>();
  }
  EXPECT_EQ(received, file_.size());

  // Installed once: the release is no longer pending.
  EXPECT_FALSE(updater.download_and_install({}).has_value());
}

TEST_F(UpdaterDownloadTest, NothingIsWrittenUnlessTheWholeFileArrivesAndVerifies) {
  const std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(file_.data()),
                                           file_.size());
  const auto good = testing::sign(file, pair_);
  const auto other = testing::make_key_pair();
  struct Case {
    const char* name;
    std::string signature;
    Reply reply;
    std::string public_key;
    const char* error;
  };
  // Verification errors are reported after "the update was not installed: ". Key configuration and
  // HTTP failures have their own messages. The cut-off case has no fixed message, so only failure
  // and untouched files are checked.
  const Case cases[] = {
      {"signed by another key", testing::sign(file, other), Reply::ok(file_),
       testing::public_key_setting(pair_),
       "the update was not installed: the file was signed with another key"},
      {"tampered file", good, Reply::ok(file_ + "x"), testing::public_key_setting(pair_),
       "the update was not installed: the signature does not match the file"},
      {"malformed signature", "bm90IGEgc2lnbmF0dXJl", Reply::ok(file_),
       testing::public_key_setting(pair_),
       "the update was not installed: the signature is not a minisign signature"},
      {"no public key", good, Reply::ok(file_), "", "no update public key is configured"},
      {"bad public key", good, Reply::ok(file_), "abc", "the update public key is not valid"},
      {"file missing", good, Reply::not_found(), testing::public_key_setting(pair_),
       "the update download failed: status 404"},
      {"cut off", good, Reply::cut_off(file_), testing::public_key_setting(pair_), nullptr},
  };
  for (const auto& c : cases) {
    const auto server = serve(c.signature, c.reply);
    Updater updater(config_for(server->url("/latest.json"), c.public_key, target_));
    ASSERT_TRUE(updater.check().value().has_value()) << c.name;
    const auto installed = updater.download_and_install({});
    ASSERT_FALSE(installed.has_value()) << c.name;
    if (c.error) {
      EXPECT_EQ(installed.error(), c.error) << c.name;
    }
    EXPECT_EQ(target_text(), "old program") << c.name;
    // One entry shows the downloaded file was removed after being refused.
    EXPECT_EQ(files_in_folder(), 1u) << c.name;
  }
}

TEST_F(UpdaterDownloadTest, UnknownLengthStartsWithNullAndTooLargeIsRefused) {
  const auto signature =
      testing::sign({reinterpret_cast<const std::uint8_t*>(file_.data()), file_.size()}, pair_);
  // No Content-Length header, so Started must carry a null contentLength.
  const auto server = serve(signature, Reply::no_length(file_));
  auto config =
      config_for(server->url("/latest.json"), testing::public_key_setting(pair_), target_);
  {
    Updater updater(config);
    ASSERT_TRUE(updater.check().value().has_value());
    std::vector<nlohmann::ordered_json> events;
    ASSERT_TRUE(
        updater.download_and_install([&](const DownloadEvent& e) { events.push_back(to_json(e)); })
            .has_value());
    EXPECT_EQ(events.front().dump(), R"({"event":"Started","data":{"contentLength":null}})");
  }
  // The first block installed the new program, so the old content is written back for the size
  // check.
  std::ofstream(target_) << "old program";
  // The 1000-byte limit is far below the 200011-byte body. The download is refused even though no
  // length was announced in advance.
  config.max_download = 1000;
  Updater small(config);
  ASSERT_TRUE(small.check().value().has_value());
  const auto installed = small.download_and_install({});
  ASSERT_FALSE(installed.has_value());
  EXPECT_EQ(installed.error(), "the update download is too large");
  EXPECT_EQ(target_text(), "old program");
}

TEST_F(UpdaterDownloadTest, ADownloadThatStallsFailsAndItsFileIsRemoved) {
  // Two seconds for the minute of the program: less than a byte a second for that long ends the
  // download, also one that never goes that long without a byte.
  const std::string trickled(20, 'n');
  struct Case {
    const char* name;
    Reply reply;
  };
  // In the last case, 20 bytes at 1.5 s each take 30 s, past the 20 s watchdog. No single gap
  // reaches the 2 s limit, so only a rate-based stall check can end it in time.
  const Case cases[] = {
      {"no answer", Reply::silent()},
      {"the head, then nothing", Reply::trickle(trickled, 1h)},
      {"a byte every 1.5 s", Reply::trickle(trickled, 1500ms)},
  };
  for (const auto& c : cases) {
    const auto server = serve("sig", c.reply);
    auto config =
        config_for(server->url("/latest.json"), testing::public_key_setting(pair_), target_);
    config.download_limits.stall = 2s;
    Updater updater(config);
    ASSERT_TRUE(updater.check().value().has_value()) << c.name;
    // Stops the download after 20 s unless the stall limit ended it first.
    std::stop_source watchdog;
    std::jthread timer([&watchdog](std::stop_token ended) {
      if (concurrency::wait_unless_stopped(ended, 20s)) watchdog.request_stop();
    });
    const auto installed = updater.download_and_install({}, watchdog.get_token());
    // The timer is stopped and joined before the watchdog is inspected, so it cannot fire after
    // the result is judged.
    timer.request_stop();
    timer.join();
    // A requested stop would mean the watchdog, not the stall limit, ended the download.
    EXPECT_FALSE(watchdog.stop_requested()) << c.name << ": no limit ended it";
    ASSERT_FALSE(installed.has_value()) << c.name;
    EXPECT_TRUE(installed.error().starts_with("the update download failed: ")) << installed.error();
    EXPECT_EQ(target_text(), "old program") << c.name;
    EXPECT_EQ(files_in_folder(), 1u) << c.name;
  }
}

// The highest resident memory of this process since the last reset_peak_memory(), in KiB.
std::uint64_t peak_memory_kib() {
  // The VmHWM line reads like "VmHWM:   1234 kB"; stoull skips the leading spaces and stops at the
  // unit. It returns 0 if the line is absent.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6));
  }
  return 0;
}
bool reset_peak_memory() {
  // Writing "5" to clear_refs resets the kernel's peak resident size for this process. It returns
  // false when the write fails, for example where the file does not exist.
  return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5");
}

TEST_F(UpdaterDownloadTest, AnEndlessDownloadGoesToDiskNotMemoryAndIsRemovedWhenRefused) {
  const auto signature =
      testing::sign({reinterpret_cast<const std::uint8_t*>(file_.data()), file_.size()}, pair_);
  const auto server = serve(signature, Reply::endless(std::string(64 * 1024, 'e')));
  auto config =
      config_for(server->url("/latest.json"), testing::public_key_setting(pair_), target_);
  // 128 MiB is 134217728 bytes, reached after 2048 repetitions of the 64 KiB piece.
  config.max_download = 128u << 20;
  Updater updater(config);
  ASSERT_TRUE(updater.check().value().has_value());

  std::vector<DownloadEvent> events;
  // Reserving before measuring, and never pushing beyond capacity, keeps the event log from
  // allocating during the measured download.
  events.reserve(1000);
  ASSERT_TRUE(reset_peak_memory());
  const auto before = peak_memory_kib();
  const auto started = std::chrono::steady_clock::now();
  const auto installed = updater.download_and_install([&](const DownloadEvent& e) {
    if (events.size() < events.capacity()) events.push_back(e);
  });
  const auto took = std::chrono::steady_clock::now() - started;
  const auto grown_kib = peak_memory_kib() - before;

  ASSERT_FALSE(installed.has_value());
  EXPECT_EQ(installed.error(), "the update download is too large");
  EXPECT_EQ(target_text(), "old program");
  EXPECT_EQ(files_in_folder(), 1u);  // the partial download is gone
  // Holding the body would have grown by its 128 MiB.
  EXPECT_LT(grown_kib, 32u * 1024) << "KiB";
  // Progress at most every 100 ms (plus Started), not once per piece.
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().kind, DownloadEvent::Kind::Started);
  // took / kProgressInterval counts whole intervals. Two more allow for Started and one partial
  // interval. For example, 1.05 s at 100 ms allows 10 + 2 = 12 events.
  EXPECT_LE(events.size(), 2 + static_cast<std::size_t>(took / kProgressInterval))
      << "in " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
}

TEST(UpdaterTest, DownloadWithoutAFoundReleaseIsRefused) {
  Updater updater(config_for(""));
  // With no prior check there is no pending release, so nothing is downloaded.
  const auto installed = updater.download_and_install({});
  ASSERT_FALSE(installed.has_value());
  EXPECT_EQ(installed.error(), "there is no update to install");
}

}  // namespace
}  // namespace updater
