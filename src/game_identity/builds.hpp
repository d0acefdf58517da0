#pragma once
// Game releases, storefronts, the address map of the game module, and the six builds whose maps
// the editor carries.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "fields/schema.hpp"

namespace velquor::game_identity {

enum class GameRelease : std::uint8_t { Fm24 = 0, Fm26 = 1, Fm27 = 2 };

enum class Storefront : std::uint8_t { Steam = 0, GamePass = 1, Epic = 2 };

// Offsets from the game module's load address; 0 means not known for this build.
struct ModuleAddresses {
  std::uint64_t rva_humans_data = 0;
  std::uint64_t rva_humans_end = 0;
  std::uint64_t rva_staff_data = 0;
  std::uint64_t rva_staff_end = 0;
  std::uint64_t rva_clubs_data = 0;
  std::uint64_t rva_clubs_end = 0;
  std::uint64_t rva_stadium_base = 0;
  std::uint64_t rva_current_date = 0;
  std::uint64_t full_finance_vtable_rva = 0;
  std::uint64_t player_coach_vtable_rva = 0;
  std::uint64_t human_manager_vtable_rva = 0;

  friend bool operator==(const ModuleAddresses&, const ModuleAddresses&) = default;
};

struct RecordedBuild {
  std::string_view name;
  ModuleAddresses addresses;
  std::uint64_t module_fingerprint;  // 0 when none is recorded
  const fields::ReleaseSchema* schema;
  GameRelease game;
  Storefront store;
};

enum class DetectionQuality : std::uint8_t { MatchesRecorded = 0, Complete = 1, Partial = 2 };

// How the map in use was obtained: `Detected` with a quality, or `Recorded` (taken as is).
struct BuildRecognition {
  static constexpr std::uint8_t kRecordedByte = 0xFF;

  static BuildRecognition recorded() { return BuildRecognition{kRecordedByte}; }
  static BuildRecognition detected(DetectionQuality q) {
    return BuildRecognition{static_cast<std::uint8_t>(q)};
  }
  bool is_recorded() const { return byte == kRecordedByte; }
  // Meaningful only when not recorded.
  DetectionQuality quality() const { return static_cast<DetectionQuality>(byte); }

  std::uint8_t byte = kRecordedByte;
  friend bool operator==(const BuildRecognition&, const BuildRecognition&) = default;
};

struct GameBuild {
  ModuleAddresses addresses;
  const RecordedBuild* recorded = nullptr;  // always set in a real build
  BuildRecognition recognition;
  Storefront store = Storefront::Steam;

  const fields::ReleaseSchema& schema() const { return *recorded->schema; }
  GameRelease release() const { return recorded->game; }

  // Equal when addresses, recorded build and store are equal; the recognition is not compared.
  friend bool operator==(const GameBuild& a, const GameBuild& b) {
    return a.addresses == b.addresses && a.recorded == b.recorded && a.store == b.store;
  }
};

struct MapStatus {
  enum class Kind : std::uint8_t { Pinned, AwaitingSave, Validated, Failed };
  Kind kind = Kind::AwaitingSave;
  std::string failure;  // the reason, for Failed

  static MapStatus pinned() { return {Kind::Pinned, {}}; }
  static MapStatus awaiting_save() { return {Kind::AwaitingSave, {}}; }
  static MapStatus validated() { return {Kind::Validated, {}}; }
  static MapStatus failed(std::string text) { return {Kind::Failed, std::move(text)}; }
  friend bool operator==(const MapStatus&, const MapStatus&) = default;
};

// The six recorded builds in table order (the tie-break of every candidate list).
std::span<const RecordedBuild> known_builds();
const RecordedBuild* recorded_build_named(std::string_view name);

// The recorded builds of the release, the wanted store first, then Steam, then the rest.
std::vector<const RecordedBuild*> recorded_builds_for(GameRelease release, Storefront store);
// The same order over another table of builds (the known builds' by default above).
std::vector<const RecordedBuild*> recorded_builds_for(std::span<const RecordedBuild> table,
                                                      GameRelease release, Storefront store);

// The build detection reports for a release and store: the first candidate's map.
Result<GameBuild> detected_build_for(GameRelease release, Storefront store);

// A recorded build in its own form: recognition Recorded, store the build's store.
GameBuild game_build_of(const RecordedBuild& build);

std::string_view release_label(GameRelease release);      // "FM24"
std::string_view release_debug_name(GameRelease release); // "Fm24"
std::string_view store_label(Storefront store);           // "Game Pass"
std::string_view display_name(const GameBuild& build);    // "FM27 Epic"
std::string_view display_name(GameRelease release, Storefront store);

// Diagnostic forms used in summaries and as stable keys.
std::string debug_text(std::string_view text);  // quoted and escaped
std::string detection_quality_debug(DetectionQuality q);
std::string build_recognition_debug(BuildRecognition r);
std::string module_addresses_debug(const ModuleAddresses& a);
std::string game_build_debug(const GameBuild& build);
std::string map_status_debug(const MapStatus& status);

}  // namespace velquor::game_identity
