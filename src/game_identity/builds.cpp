/*
 * Holds the recorded builds with their address maps and turns a release and storefront into an
 * ordered list of candidates or a ready GameBuild. The lookups hand out pointers into one static
 * table, which stay valid until the program ends. Table order matters, as it decides between
 * builds that rank equally. The remaining functions turn releases, stores, builds and map states
 * into display names or diagnostic text, the larger forms being put together from the smaller
 * ones.
 */
#include "game_identity/builds.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "core/unicode.hpp"

namespace velquor::game_identity {

namespace {

using fields::fm24_schema;
using fields::fm26_schema;
using fields::fm27_schema;

// The 2024 builds share one map; the stadium root and the class markers are unknown there.
constexpr ModuleAddresses kFm24Map{
    .rva_humans_data = 0x642edd0,
    .rva_humans_end = 0x642edd8,
    .rva_staff_data = 0x642ede8,
    .rva_staff_end = 0x642edf0,
    .rva_clubs_data = 0x642ef58,
    .rva_clubs_end = 0x642ef60,
    .rva_stadium_base = 0,
    .rva_current_date = 0x631d5bc,
    .full_finance_vtable_rva = 0,
    .player_coach_vtable_rva = 0,
    .human_manager_vtable_rva = 0,
};

// Built on first call, since the rows take the addresses of schema objects that are themselves
// built on first call. The bare number lists fill ModuleAddresses by position, so the order of its
// members must not change without these rows. In the FM26 row the seventh number is the stadium
// root and the zeros after it mean "not known", starting with the current date. FM27_STEAM has 0
// as its fingerprint, so attaching cannot pin it.
const std::array<RecordedBuild, 6>& table() {
  static const std::array<RecordedBuild, 6> builds{{
      {"FM24_STEAM", kFm24Map, 0xfb39952a20287907, &fm24_schema(), GameRelease::Fm24,
       Storefront::Steam},
      {"FM24_EPIC", kFm24Map, 0x8fa113db9dcd8883, &fm24_schema(), GameRelease::Fm24,
       Storefront::Epic},
      {"FM26_STEAM",
       {0x4e49678, 0x4e49680, 0x4e496c0, 0x4e496c8, 0x4e49830, 0x4e49838, 0x4e495f8, 0, 0, 0, 0},
       0x30394afec086e3dc, &fm26_schema(), GameRelease::Fm26, Storefront::Steam},
      {"FM27_STEAM",
       {0x57037d0, 0x57037d8, 0x5703818, 0x5703820, 0x5703988, 0x5703990, 0x5703750, 0x56ad378,
        0x4cf0cc8, 0x4f75a08, 0x4cc086c},
       0, &fm27_schema(), GameRelease::Fm27, Storefront::Steam},
      {"FM27_GAMEPASS_27_1",
       {0x53fae88, 0x53fae90, 0x53faed0, 0x53faed8, 0x53fb040, 0x53fb048, 0x53fae08, 0x539dd10,
        0x4a707b8, 0x4c9ecb8, 0x4a471cc},
       0x136c8a4d64a335fd, &fm27_schema(), GameRelease::Fm27, Storefront::GamePass},
      {"FM27_GAMEPASS",
       {0x53b7de0, 0x53b7de8, 0x53b7e28, 0x53b7e30, 0x53b7f98, 0x53b7fa0, 0x53b7d60, 0x53597c8,
        0x4a2f9e8, 0x4c5fe88, 0x4a072bc},
       0xaad1d2d3ad518f23, &fm27_schema(), GameRelease::Fm27, Storefront::GamePass},
  }};
  return builds;
}

}  // namespace

std::span<const RecordedBuild> known_builds() { return table(); }

// Exact, case-sensitive match; an unknown name gives null, which the caller must check.
const RecordedBuild* recorded_build_named(std::string_view name) {
  for (const RecordedBuild& b : table()) {
    if (b.name == name) return &b;
  }
  return nullptr;
}

std::vector<const RecordedBuild*> recorded_builds_for(GameRelease release, Storefront store) {
  return recorded_builds_for(table(), release, store);
}

// The result points into the caller's builds, so they must outlive it. It is empty when no build
// has the release; a build from another store is ranked lower, not dropped.
std::vector<const RecordedBuild*> recorded_builds_for(std::span<const RecordedBuild> builds,
                                                      GameRelease release, Storefront store) {
  std::vector<const RecordedBuild*> out;
  for (const RecordedBuild& b : builds) {
    if (b.game == release) out.push_back(&b);
  }
  const auto key = [store](const RecordedBuild* b) {
    if (b->store == store) return 0;
    if (b->store == Storefront::Steam) return 1;
    return 2;
  };
  // The sort must be stable to keep table order within a rank. For FM27 on Game Pass the ranks in
  // table order are 1, 0, 0, which gives FM27_GAMEPASS_27_1, FM27_GAMEPASS, FM27_STEAM; an
  // unstable sort could swap the first two and change which map is tried first.
  std::stable_sort(out.begin(), out.end(),
                   [&](const RecordedBuild* a, const RecordedBuild* b) { return key(a) < key(b); });
  return out;
}

Result<GameBuild> detected_build_for(GameRelease release, Storefront store) {
  const auto candidates = recorded_builds_for(release, store);
  // front() on an empty vector is undefined, so a release without a row has to end here.
  if (candidates.empty()) {
    return fail(fmt::format("no recorded layouts for {}", release_label(release)));
  }
  const RecordedBuild* first = candidates.front();
  // The map may come from another store's build, but the requested store is kept. FM26 on Epic
  // takes the addresses of FM26_STEAM, is marked as detected rather than recorded, and still
  // reports Epic as its store.
  return GameBuild{
      .addresses = first->addresses,
      .recorded = first,
      .recognition = first->store == store
                         ? BuildRecognition::recorded()
                         : BuildRecognition::detected(DetectionQuality::MatchesRecorded),
      .store = store,
  };
}

GameBuild game_build_of(const RecordedBuild& build) {
  return GameBuild{build.addresses, &build, BuildRecognition::recorded(), build.store};
}

// The switch has no default, so a compiler can warn when a new release lacks a case; the "?" is
// reached just by a value outside the enumeration. The other enum switches below follow the same
// pattern.
std::string_view release_label(GameRelease release) {
  switch (release) {
    case GameRelease::Fm24: return "FM24";
    case GameRelease::Fm26: return "FM26";
    case GameRelease::Fm27: return "FM27";
  }
  return "?";
}

std::string_view release_debug_name(GameRelease release) {
  switch (release) {
    case GameRelease::Fm24: return "Fm24";
    case GameRelease::Fm26: return "Fm26";
    case GameRelease::Fm27: return "Fm27";
  }
  return "?";
}

std::string_view store_label(Storefront store) {
  switch (store) {
    case Storefront::Steam: return "Steam";
    case Storefront::GamePass: return "Game Pass";
    case Storefront::Epic: return "Epic";
  }
  return "?";
}

std::string_view display_name(GameRelease release, Storefront store) {
  static constexpr std::string_view names[3][3] = {
      {"FM24", "FM24 Game Pass", "FM24 Epic"},
      {"FM26", "FM26 Game Pass", "FM26 Epic"},
      {"FM27", "FM27 Game Pass", "FM27 Epic"},
  };
  // The enum values are the indexes, so rows and columns must follow their declared order: Fm27 =
  // 2 and Epic = 2 give "FM27 Epic". There is no bounds check, so a new enumerator needs a new row
  // or column.
  return names[static_cast<std::size_t>(release)][static_cast<std::size_t>(store)];
}

// The release comes from the recorded build, which must not be null, but the store from the build
// itself, as the two stores can differ.
std::string_view display_name(const GameBuild& build) {
  return display_name(build.recorded->game, build.store);
}

std::string debug_text(std::string_view text) {
  std::string out = "\"";
  // The loop header does not advance the position, so each path through the body has to. The
  // continue statements in the switch go on with this loop and skip the decoding below.
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    switch (c) {
      case '\\': out += "\\\\"; ++at; continue;
      case '"': out += "\\\""; ++at; continue;
      case '\t': out += "\\t"; ++at; continue;
      case '\r': out += "\\r"; ++at; continue;
      case '\n': out += "\\n"; ++at; continue;
      default: break;
    }
    // Control characters of both the C0 and the C1 block (U+0080..U+009F arrive as two UTF-8
    // bytes) are written as escapes; bytes that are not UTF-8 pass through unchanged.
    const auto decoded = decode_utf8_at(text, at);
    const std::size_t length = decoded ? decoded->length : 1;
    const char32_t cp = decoded ? decoded->cp : 0xFFFD;
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
      out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(cp));
    } else {
      out.append(text.substr(at, length));
    }
    at += length;
  }
  out.push_back('"');
  return out;
}

std::string detection_quality_debug(DetectionQuality q) {
  switch (q) {
    case DetectionQuality::MatchesRecorded: return "MatchesRecorded";
    case DetectionQuality::Complete: return "Complete";
    case DetectionQuality::Partial: return "Partial";
  }
  return "?";
}

std::string build_recognition_debug(BuildRecognition r) {
  // Tested first because the recorded marker 0xFF is not a DetectionQuality, so quality() has no
  // meaning for it.
  if (r.is_recorded()) return "Recorded";
  return fmt::format("Detected({})", detection_quality_debug(r.quality()));
}

// Addresses are printed in decimal, and an unknown one appears as 0. The arguments fill the
// placeholders by position, so both lists must keep the same order.
std::string module_addresses_debug(const ModuleAddresses& a) {
  return fmt::format(
      "ModuleAddresses {{ rva_humans_data: {}, rva_humans_end: {}, rva_staff_data: {}, "
      "rva_staff_end: {}, rva_clubs_data: {}, rva_clubs_end: {}, rva_stadium_base: {}, "
      "rva_current_date: {}, full_finance_vtable_rva: {}, player_coach_vtable_rva: {}, "
      "human_manager_vtable_rva: {} }}",
      a.rva_humans_data, a.rva_humans_end, a.rva_staff_data, a.rva_staff_end, a.rva_clubs_data,
      a.rva_clubs_end, a.rva_stadium_base, a.rva_current_date, a.full_finance_vtable_rva,
      a.player_coach_vtable_rva, a.human_manager_vtable_rva);
}

std::string game_build_debug(const GameBuild& build) {
  return fmt::format("GameBuild {{ display_name: {}, recognition: {}, addresses: {} }}",
                     debug_text(display_name(build)), build_recognition_debug(build.recognition),
                     module_addresses_debug(build.addresses));
}

std::string map_status_debug(const MapStatus& status) {
  switch (status.kind) {
    case MapStatus::Kind::Pinned: return "Pinned";
    case MapStatus::Kind::AwaitingSave: return "AwaitingSave";
    case MapStatus::Kind::Validated: return "Validated";
    // The failure text is quoted and escaped, so a line break in the reason cannot split a summary
    // line. The other kinds ignore that text.
    case MapStatus::Kind::Failed: return fmt::format("Failed({})", debug_text(status.failure));
  }
  return "?";
}

}  // namespace velquor::game_identity
