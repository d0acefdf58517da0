#pragma once
// The policy session counter: every worker draws a new value from it whenever the game it works
// on may have become another one (start, attach, a lost game, a save gone, a failed validation).
// The contract-policy trial refuses a guard taken under another value, so the counter is shared by
// every worker of the process and never wraps.

#include <atomic>
#include <cstdint>
#include <optional>

namespace velquor::bridge {

class PolicySessionCounter {
 public:
  explicit PolicySessionCounter(std::uint64_t initial = 1) : value_(initial) {}
  PolicySessionCounter(const PolicySessionCounter&) = delete;
  PolicySessionCounter& operator=(const PolicySessionCounter&) = delete;

  // The value before the increment; none, and nothing changed, at the maximum.
  std::optional<std::uint64_t> increment();

  std::uint64_t peek() const { return value_.load(); }

 private:
  std::atomic<std::uint64_t> value_;
};

// The process-wide counter, starting at 1.
PolicySessionCounter& policy_session_counter();

inline constexpr const char* kPolicySessionExhausted = "policy session counter exhausted";

}  // namespace velquor::bridge
