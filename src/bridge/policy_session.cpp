#include "bridge/policy_session.hpp"

#include <limits>

namespace velquor::bridge {

std::optional<std::uint64_t> PolicySessionCounter::increment() {
  std::uint64_t current = value_.load();
  // Another worker may move the counter between the read and the store: retry with its value.
  while (true) {
    if (current == std::numeric_limits<std::uint64_t>::max()) return std::nullopt;
    if (value_.compare_exchange_weak(current, current + 1)) return current;
  }
}

PolicySessionCounter& policy_session_counter() {
  static PolicySessionCounter counter;
  return counter;
}

}  // namespace velquor::bridge
