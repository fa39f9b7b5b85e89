#include "platform/open_folder.hpp"

#include <windows.h>

#include <system_error>

namespace platform {
namespace {

// One argument quoted for the command line as the C runtime splits it: backslashes doubled only
// where they precede a quote.
std::wstring quoted(const std::wstring& argument) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

}  // namespace

std::expected<void, std::string> open_folder(const std::filesystem::path& path) {
  // Explorer reads "/select," and the path as two arguments; the process is not waited for.
  std::wstring command_line = L"explorer /select, " + quoted(path.wstring());
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return std::unexpected(std::system_category().message(static_cast<int>(GetLastError())));
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return {};
}

}  // namespace platform
