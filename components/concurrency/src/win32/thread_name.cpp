#include <windows.h>

#include <string>

#include "concurrency/thread.hpp"

namespace concurrency {
namespace {

using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);

// Thread descriptions came with Windows 10 (version 1607): looked up at run time, so that the
// program still starts on a system without them.
SetThreadDescriptionFunction set_thread_description() {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (!kernel) return nullptr;
  const FARPROC found = GetProcAddress(kernel, "SetThreadDescription");
  return reinterpret_cast<SetThreadDescriptionFunction>(reinterpret_cast<void (*)()>(found));
}

}  // namespace

void name_this_thread(std::string_view name) noexcept {
  static const SetThreadDescriptionFunction describe = set_thread_description();
  if (!describe) return;
  // Thread names are ASCII: each byte becomes one UTF-16 unit.
  wchar_t text[kLongestThreadName + 1] = {};
  for (std::size_t i = 0; i < name.size() && i < kLongestThreadName; ++i) {
    text[i] = static_cast<unsigned char>(name[i]);
  }
  describe(GetCurrentThread(), text);
}

}  // namespace concurrency
