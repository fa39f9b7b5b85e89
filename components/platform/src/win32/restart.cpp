/*
 * Starts a new copy of the running executable with this process's command line. It then always
 * ends this process with kRestartExitCode, whether or not the start succeeded.
 */
#include "platform/restart.hpp"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace platform {

void restart_program() {
  // 32768 wide characters holds the longest extended-length path.
  std::vector<wchar_t> path(32768);
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // Copied, because CreateProcessW may write into the command line it is given.
  std::wstring command_line = GetCommandLineW();
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (length == 0 || !CreateProcessW(path.data(), command_line.data(), nullptr, nullptr, FALSE, 0,
                                     nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "restart failed: error %lu\n", GetLastError());
  } else {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  // Flushes every C stream, the failure message included, before the process ends.
  std::fflush(nullptr);
  ExitProcess(static_cast<UINT>(kRestartExitCode));
}

}  // namespace platform
