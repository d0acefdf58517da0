#pragma once
// The owned handle to an opened game process. It knows the backend that opened it, closes exactly
// once (when dropped, or earlier through close()) and ignores a failed close. Move-only.

#include <cstdint>

#include "process/platform/process_api.hpp"

namespace velquor::process {

class ProcessHandle {
 public:
  ProcessHandle() = default;
  ProcessHandle(ProcessApi& api, NativeHandle native) : api_(&api), native_(native) {}

  ProcessHandle(ProcessHandle&& other) noexcept : api_(other.api_), native_(other.native_) {
    other.api_ = nullptr;
  }
  ProcessHandle& operator=(ProcessHandle&& other) noexcept {
    if (this != &other) {
      close();
      api_ = other.api_;
      native_ = other.native_;
      other.api_ = nullptr;
    }
    return *this;
  }
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  ~ProcessHandle() { close(); }

  bool is_open() const { return api_ != nullptr; }
  // The backend that opened the handle; only while open.
  ProcessApi& api() const { return *api_; }
  NativeHandle native() const { return native_; }
  // The process ID the handle was opened for (kept after closing).
  std::uint32_t pid() const { return native_.pid; }

  // Closes the handle now; later calls do nothing. The outcome of the close is ignored.
  void close() {
    if (api_ == nullptr) return;
    ProcessApi* api = api_;
    api_ = nullptr;
    (void)api->close(native_);
  }

 private:
  ProcessApi* api_ = nullptr;
  NativeHandle native_;
};

}  // namespace velquor::process
