#pragma once
// A failed Linux call as the seam reports it: the errno and the system's message for it.

#include <system_error>

#include "process/platform/process_api.hpp"

namespace velquor::process::linux_platform {

inline PlatformError error_from_errno(int code) {
  return PlatformError{static_cast<std::uint32_t>(code), std::system_category().message(code)};
}

}  // namespace velquor::process::linux_platform
