/*
 * Formats a platform failure for display and supplies the scatter read for backends without a
 * batched one, calling the backend's own read once per piece.
 */
#include "process/platform/process_api.hpp"

#include <fmt/format.h>

#include "core/hex.hpp"

namespace velquor::process {

std::string platform_error_text(const PlatformError& error) {
  if (error.message.empty()) return fmt::format("({})", hex_code32(error.code));
  return fmt::format("{} ({})", error.message, hex_code32(error.code));
}

std::vector<PieceFault> ProcessApi::read_scatter(NativeHandle handle,
                                                 std::span<const ReadPiece> pieces) {
  std::vector<PieceFault> faults;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const ReadPiece& piece = pieces[i];
    auto copied = read(handle, piece.address, piece.out);
    if (!copied) {
      // A refusal does not stop the loop: later pieces are still read, and faults come out in
      // index order.
      faults.push_back(PieceFault{i, 0, std::move(copied.error())});
    } else if (*copied < piece.out.size()) {
      faults.push_back(PieceFault{i, *copied, std::nullopt});
    }
  }
  return faults;
}

}  // namespace velquor::process
