/*
 * Asks Windows for an error's text, converts it to UTF-8 and trims its tail; windows_error_text
 * appends the code, which stays visible even when the system has no text.
 */
#include "core/platform/windows/system_message.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <span>

#include <fmt/format.h>

#include "core/text.hpp"

namespace velquor::platform {

std::string windows_system_message(std::uint32_t code) {
  wchar_t* message = nullptr;
  // With ALLOCATE_BUFFER the function takes the address of the pointer in place of the buffer.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::string text;
  if (length != 0 && message != nullptr) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    text = utf16_to_utf8(
        std::span<const char16_t>(reinterpret_cast<const char16_t*>(message), length));
  }
  // FormatMessageW allocated this buffer, so LocalFree must release it, and only after the
  // conversion above has copied the text out.
  if (message != nullptr) LocalFree(message);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

std::string windows_error_text(std::uint32_t code) {
  return fmt::format("{} (0x{:08X})", windows_system_message(code), code);
}

}  // namespace velquor::platform
