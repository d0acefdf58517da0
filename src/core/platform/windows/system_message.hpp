#pragma once
// The system's text for a Windows error, for the Windows forms of the other folders. Declared
// without an operating-system header; only Windows builds define it.

#include <cstdint>
#include <string>

namespace velquor::platform {

// FormatMessageW's text for a Win32 error code or HRESULT, in UTF-8, without the line break and
// blanks the system puts after it; empty when the system has no text for the code.
std::string windows_system_message(std::uint32_t code);

// The error as the editor shows it: the system's text, a blank and the code as "(0x%08X)".
std::string windows_error_text(std::uint32_t code);

}  // namespace velquor::platform
