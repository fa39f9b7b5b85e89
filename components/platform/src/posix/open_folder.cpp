#include "platform/open_folder.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <vector>

extern char** environ;

namespace platform {
namespace {

// The program's full path from PATH, as execvp would find it; empty when it is not there.
std::string find_program(std::string_view name) {
  const char* search = std::getenv("PATH");
  std::string_view folders = search ? search : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const auto colon = folders.find(':');
    std::string folder(folders.substr(0, colon));
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + std::string(name);
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return {};
    folders.remove_prefix(colon + 1);
  }
}

// A file URI: every byte but the unreserved ones and "/" percent-encoded, so that nothing in the
// path can end the quoted text it is placed in below.
std::string file_uri(const std::filesystem::path& path) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char c : path.string()) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                       c == '~' || c == '/';
    if (plain) {
      uri += c;
    } else {
      uri += '%';
      uri += hex[byte >> 4];
      uri += hex[byte & 0xF];
    }
  }
  return uri;
}

std::vector<char*> argv_of(std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

std::expected<void, std::string> open_folder(const std::filesystem::path& given) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(given, error);
  if (error) return std::unexpected(error.message());
  const std::filesystem::path folder =
      std::filesystem::is_directory(path, error) ? path : path.parent_path();

  const std::string gdbus = find_program("gdbus");
  const std::string xdg_open = find_program("xdg-open");
  if (gdbus.empty() && xdg_open.empty()) {
    return std::unexpected(std::generic_category().message(ENOENT));
  }
  std::vector<std::string> show_items{gdbus,
                                      "call",
                                      "--session",
                                      "--dest",
                                      "org.freedesktop.FileManager1",
                                      "--object-path",
                                      "/org/freedesktop/FileManager1",
                                      "--method",
                                      "org.freedesktop.FileManager1.ShowItems",
                                      "['" + file_uri(path) + "']",
                                      ""};
  std::vector<std::string> open_default{xdg_open, folder.string()};
  // Everything the children need is made before forking: after fork they only exec, wait and
  // exit, which is safe in a process with other threads.
  const std::vector<char*> show_argv = argv_of(show_items);
  const std::vector<char*> open_argv = argv_of(open_default);
  char** const env = environ;
  const bool try_bus = !gdbus.empty();
  const bool try_default = !xdg_open.empty();

  // Double fork: the middle child exits at once and is reaped here, so the file manager's
  // starter runs on without this process waiting for it or leaving a zombie behind.
  const pid_t middle = ::fork();
  if (middle < 0) return std::unexpected(std::generic_category().message(errno));
  if (middle == 0) {
    if (::fork() != 0) ::_exit(0);
    if (try_bus) {
      const pid_t call = ::fork();
      if (call == 0) {
        ::execve(show_argv[0], show_argv.data(), env);
        ::_exit(127);
      }
      int status = 0;
      if (call > 0 && ::waitpid(call, &status, 0) == call && WIFEXITED(status) &&
          WEXITSTATUS(status) == 0) {
        ::_exit(0);
      }
    }
    if (try_default) ::execve(open_argv[0], open_argv.data(), env);
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  return {};
}

}  // namespace platform
