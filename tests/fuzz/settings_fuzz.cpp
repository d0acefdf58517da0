// Feeds arbitrary bytes to the settings reader as a settings file. A fault of the reader (an
// out-of-bounds read, deep recursion, a throw) stops the fuzzer, and so does a file it accepts
// whose settings do not come back unchanged through the writer and the reader.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/settings.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velquor::settings;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto settings = parse_settings(bytes);
  if (!settings) return 0;
  require(static_cast<unsigned>(settings->theme) <= 2 &&
          static_cast<unsigned>(settings->scale) <= 2);
  require(static_cast<unsigned>(settings->wage_period) <= 2 &&
          static_cast<unsigned>(settings->currency) <= 3);
  require(std::isfinite(settings->rates.brl) && std::isfinite(settings->rates.usd) &&
          std::isfinite(settings->rates.eur));
  require(parse_settings(settings_text(*settings)) == settings);
  return 0;
}
