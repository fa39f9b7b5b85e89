/*
 * Checks that the data paths resolve under the Documents folder named by XDG_DOCUMENTS_DIR, create
 * nothing, and fail when the product name is empty. ScopedEnv points that variable at a test
 * folder for one test and restores it afterwards.
 */
#include "app/paths.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace app {
namespace {

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
 public:
  // The old value is saved before the change so that the destructor can restore it, or unset the
  // variable when it had none. A null value unsets the variable for the test.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the caller's pointer is kept, so the name must outlive the object.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DataFolders, LieUnderTheProductFolderInDocumentsAndCreateNothing) {
  const auto documents = std::filesystem::temp_directory_path() / "drevane-paths-test";
  // Removing the folder first lets the final existence check show that no path function created
  // it.
  std::filesystem::remove_all(documents);
  ScopedEnv env("XDG_DOCUMENTS_DIR", documents.c_str());
  const auto product = documents / "Orvikon TESSARA Quellix";

  EXPECT_EQ(config_path().value(), product / "config");
  EXPECT_EQ(settings_path().value(), product / "config" / "settings.json");
  EXPECT_EQ(telemetry_path().value(), product / "telemetry");
  EXPECT_EQ(migrated_path().value(), product / "config" / "migrated");
  EXPECT_FALSE(std::filesystem::exists(documents));
}

TEST(DataFolders, AllFailWithoutAProductName) {
  // Documents resolves here, so the failures come from the empty name alone.
  ScopedEnv env("XDG_DOCUMENTS_DIR", "/tmp");
  EXPECT_FALSE(config_path("").has_value());
  EXPECT_FALSE(settings_path("").has_value());
  EXPECT_FALSE(telemetry_path("").has_value());
  EXPECT_FALSE(migrated_path("").has_value());
}

}  // namespace
}  // namespace app
