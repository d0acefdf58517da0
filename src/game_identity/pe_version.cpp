/*
 * Turns the version resource of a module into lists of product names, product versions and file
 * versions. read_version_identity loads the file and hands its bytes to
 * version_identity_from_image, which puts the name in front of errors and stops exceptions.
 * Between them identity_of runs the PE reader stage by stage, then visits the string tables in the
 * order set by table_order. Values are trimmed and added once each, so the table order decides the
 * order of the resulting lists.
 */
#include "game_identity/pe_version.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "core/unicode.hpp"
#include "game_identity/fingerprint.hpp"
#include "game_identity/pe_reader.hpp"

namespace velquor::game_identity {

namespace {

bool is_space_or_nul(char32_t cp) { return cp == 0 || is_unicode_white_space(cp); }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Folds only the letters A to Z; other bytes, including those of multi-byte UTF-8 characters, must
// match exactly. The size test comes first because std::equal reads as many characters from `b` as
// `a` has.
bool ascii_iequal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

// Compares the exact text, so values that differ in case are both kept. A repeated value keeps its
// first position.
void append_unique(std::vector<std::string>& list, std::string value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(std::move(value));
}

// The string tables in reading order: the declared translations that have a table, each once,
// then every other table by language and code page.
std::vector<const pe::StringTable*> table_order(const pe::VersionInfo& info) {
  // The pointers refer to the tables inside `info`, which must stay alive and unchanged while the
  // order is in use.
  std::vector<const pe::StringTable*> order;
  const auto taken = [&](const pe::StringTable* t) {
    return std::find(order.begin(), order.end(), t) != order.end();
  };
  for (const pe::Translation& tr : info.translations) {
    for (const pe::StringTable& table : info.string_tables) {
      // With 0x0409 declared and tables for 0x0407 and 0x0409 of one code page, 0x0409 comes
      // first. A translation without a table adds nothing, and a repeated one is stopped by
      // taken().
      if (table.language == tr.language && table.code_page == tr.code_page && !taken(&table)) {
        order.push_back(&table);
      }
    }
  }
  std::vector<const pe::StringTable*> rest;
  for (const pe::StringTable& table : info.string_tables) {
    if (!taken(&table)) rest.push_back(&table);
  }
  std::sort(rest.begin(), rest.end(), [](const pe::StringTable* a, const pe::StringTable* b) {
    return std::pair(a->language, a->code_page) < std::pair(b->language, b->code_page);
  });
  order.insert(order.end(), rest.begin(), rest.end());
  return order;
}

Result<VersionIdentity> identity_of(ByteView image) {
  auto pe = pe::PeImage::parse(image, pe::PeFormat::Pe32Plus);
  // The second attempt is made just for the other format's magic; for other errors it would
  // replace the real cause with a misleading one.
  if (!pe && pe.error().other_format) pe = pe::PeImage::parse(image, pe::PeFormat::Pe32);
  if (!pe) return fail(fmt::format("not a valid PE file: {}", pe.error().text));

  // The result points back at *pe, so `pe` has to stay in place until the resource data has been
  // found.
  auto resources = pe->resource_directory();
  if (!resources) return fail(fmt::format("no resource directory: {}", resources.error()));
  auto data = resources->find_version_resource();
  if (!data) return fail(fmt::format("no version resource: {}", data.error()));
  auto info = pe::parse_version_info(*data);
  if (!info) return fail(fmt::format("no version resource: {}", info.error()));

  VersionIdentity identity;
  // Pairs each key with the list it fills. The pointers lead into `identity`, which therefore must
  // not be moved before the loop is done.
  const std::array<std::pair<std::string_view, std::vector<std::string>*>, 3> wanted{{
      {"ProductName", &identity.product_names},
      {"ProductVersion", &identity.product_versions},
      {"FileVersion", &identity.file_versions},
  }};
  for (const pe::StringTable* table : table_order(*info)) {
    // Sorts a copy, because the table is reached through a pointer to const. Sorting makes the
    // outcome independent of the order of strings within a table.
    auto entries = table->entries;
    std::sort(entries.begin(), entries.end());  // by key, then value, byte-wise
    for (const auto& [key, value] : entries) {
      for (const auto& [name, list] : wanted) {
        if (!ascii_iequal(key, name)) continue;
        // A value of blanks or NULs is dropped here, so it does not count towards the check for an
        // empty identity.
        if (std::string trimmed = trim_version_value(value); !trimmed.empty()) {
          append_unique(*list, std::move(trimmed));
        }
      }
    }
  }
  if (identity.product_names.empty() && identity.product_versions.empty() &&
      identity.file_versions.empty()) {
    return fail("version resource has no ProductName, ProductVersion or FileVersion string");
  }
  return identity;
}

}  // namespace

std::string trim_version_value(std::string_view text) {
  return std::string(trim_unicode(text, &is_space_or_nul));
}

// Catches every exception, including the one read() in the PE reader raises for an offset out of
// bounds, so callers deal with one kind of failure.
Result<VersionIdentity> version_identity_from_image(ByteView image, std::string_view name) {
  try {
    auto identity = identity_of(image);
    if (!identity) return fail(fmt::format("{}: {}", name, identity.error()));
    return identity;
  } catch (...) {
    // A fault of the reader itself becomes its error, never a crash of the editor.
    return fail(fmt::format("{}: version resource parser panicked", name));
  }
}

Result<VersionIdentity> read_version_identity(const std::filesystem::path& path) {
  // Passes the path on as UTF-8 whatever the platform's native encoding; the cast is needed
  // because u8string yields char8_t.
  const std::u8string utf8 = path.u8string();
  const auto bytes =
      read_module_file(std::string(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
  if (!bytes) return fail(fmt::format("{}: {}", path.string(), bytes.error()));
  // `bytes` stays in scope during the parse, which works on views of it. The identity returned
  // owns its strings and does not depend on it.
  return version_identity_from_image(*bytes, path.string());
}

}  // namespace velquor::game_identity
