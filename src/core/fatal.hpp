#pragma once
// The orderly stop of the whole program for a state it must never go on from (an identifier
// counter at its maximum, a thread that cannot be started): the text on standard error, then an
// abort, so no destructor runs while another thread may still be using what it would destroy.

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace velquor {

[[noreturn]] inline void stop_program(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace velquor
