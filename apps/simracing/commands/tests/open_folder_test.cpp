// The platform's file-manager opener, with stand-ins for gdbus and xdg-open first on PATH that
// write down the arguments they were started with.
#include "platform/open_folder.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "command_harness.hpp"
#include "concurrency/testing/eventually.hpp"

namespace commands::testing {
namespace {

// Creates a folder named by the process id, with a bin subfolder, and makes that bin the whole of
// PATH. Only the scripts added here can then be found. The destructor restores PATH and deletes
// the folder. Since the name depends only on the pid, two instances alive at once would share one
// folder.
class FakePrograms {
 public:
  FakePrograms()
      : folder_(std::filesystem::temp_directory_path() /
                ("drevane-opener-" + std::to_string(::getpid()))) {
    // Clears anything left behind by an earlier run under the same process id.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "bin");
    const char* path = std::getenv("PATH");
    // An unset PATH is saved as an empty string, so it comes back set but empty.
    saved_path_ = path ? path : "";
    ::setenv("PATH", (folder_ / "bin").c_str(), 1);
  }
  ~FakePrograms() {
    ::setenv("PATH", saved_path_.c_str(), 1);
    // Uses the error_code overload, so a failed removal cannot throw from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // A program that records its arguments, one a line, then a last line "end" that tells a
  // reader the record is whole, and exits with `status`.
  void add(const std::string& name, int status) {
    const auto program = folder_ / "bin" / name;
    // Each run replaces name.args, so a later run overwrites the earlier record.
    std::ofstream(program) << "#!/bin/sh\n{ printf '%s\\n' \"$@\"; echo end; } > '"
                           << log(name).string() << "'\nexit " << status << "\n";
    // Without the execute bit, the PATH lookup would skip the script.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  }
  // The arguments `name` was started with, once it has run; nothing if it never ran.
  std::optional<std::vector<std::string>> arguments(const std::string& name) const {
    std::vector<std::string> lines;
    // Re-reads the record from scratch on each try for up to three seconds. The program may still
    // be running or writing when first checked; only the closing "end" line shows the record is
    // whole.
    const bool whole = concurrency::testing::eventually(
        [&] {
          lines.clear();
          std::ifstream file(log(name));
          for (std::string line; std::getline(file, line);) lines.push_back(line);
          return !lines.empty() && lines.back() == "end";
        },
        std::chrono::seconds(3));
    // On a timeout nothing is returned. Otherwise the "end" marker is dropped, leaving only the
    // arguments.
    if (!whole) return std::nullopt;
    lines.pop_back();
    return lines;
  }
  // Deleting the record makes the next arguments() call wait for a fresh run, rather than reading
  // the old one.
  void forget(const std::string& name) { std::filesystem::remove(log(name)); }
  std::filesystem::path folder() const { return folder_; }

 private:
  std::filesystem::path log(const std::string& name) const { return folder_ / (name + ".args"); }
  std::filesystem::path folder_;
  std::string saved_path_;
};

// The file name holds an apostrophe, a dollar sign, parentheses and spaces, which become %27, %24,
// %28, %29 and %20 in the URI. gdbus gets that URI as a one-item list followed by an empty last
// argument. When gdbus exits with 0, xdg-open never runs.
TEST(OpenFolder, AsksTheFileManagerToShowTheItemWithAnEncodedUri) {
  FakePrograms programs;
  programs.add("gdbus", 0);
  programs.add("xdg-open", 0);
  const auto item = programs.folder() / "it's $(x) a b.json";
  write_file(item, "{}");
  ASSERT_TRUE(platform::open_folder(item).has_value());
  const std::string uri =
      "file://" + programs.folder().string() + "/it%27s%20%24%28x%29%20a%20b.json";
  EXPECT_EQ(
      programs.arguments("gdbus"),
      (std::vector<std::string>{"call", "--session", "--dest", "org.freedesktop.FileManager1",
                                "--object-path", "/org/freedesktop/FileManager1", "--method",
                                "org.freedesktop.FileManager1.ShowItems", "['" + uri + "']", ""}));
  // Reaching nullopt here costs the full three-second wait.
  EXPECT_FALSE(programs.arguments("xdg-open").has_value());
}

// Whether gdbus exits with 1 or is missing, xdg-open is started with the file's parent folder. A
// folder path is passed as it is.
TEST(OpenFolder, FallsBackToTheDefaultHandlerOnTheFolder) {
  for (const bool bus_present : {true, false}) {
    SCOPED_TRACE(bus_present ? "the bus call fails" : "no gdbus");
    FakePrograms programs;
    if (bus_present) programs.add("gdbus", 1);
    programs.add("xdg-open", 0);
    write_file(programs.folder() / "sub" / "Night.json", "{}");
    ASSERT_TRUE(platform::open_folder(programs.folder() / "sub" / "Night.json").has_value());
    EXPECT_EQ(programs.arguments("xdg-open"),
              std::vector<std::string>{(programs.folder() / "sub").string()});
    // A folder is opened itself.
    programs.forget("xdg-open");
    ASSERT_TRUE(platform::open_folder(programs.folder() / "sub").has_value());
    EXPECT_EQ(programs.arguments("xdg-open"),
              std::vector<std::string>{(programs.folder() / "sub").string()});
  }
}

// No scripts are added, so nothing on PATH can run and open_folder returns no value.
TEST(OpenFolder, FailsWhenNoOpenerIsInstalled) {
  FakePrograms programs;
  EXPECT_FALSE(platform::open_folder(programs.folder()).has_value());
}

}  // namespace
}  // namespace commands::testing
