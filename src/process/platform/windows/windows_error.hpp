#pragma once
// Win32 error codes as the editor shows them: the HRESULT form of the code and the system's
// message in UTF-8. Windows builds only.

#include <cstdint>
#include <string>

#include "process/platform/process_api.hpp"

namespace velquor::process::windows {

// HRESULT_FROM_WIN32: 0 (and anything already negative as an HRESULT) stays as it is; a Win32
// code becomes 0x8007xxxx.
constexpr std::uint32_t hresult_from_win32(std::uint32_t code) {
  if (code == 0 || (code & 0x80000000U) != 0) return code;
  return (code & 0xFFFFU) | 0x80070000U;
}

// The system's message for a Win32 code, without the line break and full stop it ends with;
// empty when the system has none.
std::string system_message(std::uint32_t code);

// A refused call: the HRESULT form of `code` and its message.
PlatformError error_from_win32(std::uint32_t code);

// The same for GetLastError() as it stands now.
PlatformError last_error();

}  // namespace velquor::process::windows
