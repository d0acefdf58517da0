// Feeds arbitrary bytes to the version-resource reader as a module file's image. A fault of the
// reader (an out-of-bounds read, or a throw the guard would turn into its "panicked" error) and
// a result that breaks the identity's rules both stop the fuzzer.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game_identity/pe_version.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

void check_list(const std::vector<std::string>& list) {
  for (const std::string& value : list) {
    require(!value.empty());
    require(velquor::game_identity::trim_version_value(value) == value);
    require(std::count(list.begin(), list.end(), value) == 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto identity = velquor::game_identity::version_identity_from_image(
      velquor::ByteView(data, size), "fuzz.dll");
  if (!identity) {
    const std::string_view error = identity.error();
    require(error.starts_with("fuzz.dll: "));
    require(!error.ends_with("version resource parser panicked"));
    return 0;
  }
  require(!identity->product_names.empty() || !identity->product_versions.empty() ||
          !identity->file_versions.empty());
  check_list(identity->product_names);
  check_list(identity->product_versions);
  check_list(identity->file_versions);
  return 0;
}
