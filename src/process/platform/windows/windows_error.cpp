// The system's text for a Win32 error: FormatMessageW, converted to UTF-8.

#include "process/platform/windows/windows_error.hpp"

// The C++ runtime asks for NOMINMAX already; windows.h must not define min and max.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <span>

#include "core/text.hpp"

namespace velquor::process::windows {

std::string system_message(std::uint32_t code) {
  if (code == 0) return {};
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the function takes the address of the pointer in place of the buffer.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return {};
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  std::string text =
      utf16_to_utf8(std::span(reinterpret_cast<const char16_t*>(buffer), length), length);
  LocalFree(buffer);
  // Messages end in ".\r\n"; the code follows them in our texts, as after strerror's.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                           text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

PlatformError error_from_win32(std::uint32_t code) {
  return PlatformError{hresult_from_win32(code), system_message(code)};
}

PlatformError last_error() { return error_from_win32(GetLastError()); }

}  // namespace velquor::process::windows
