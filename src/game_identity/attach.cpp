#include "game_identity/attach.hpp"

#include <utility>

#include <fmt/format.h>

#include "game_identity/detection.hpp"
#include "game_identity/fingerprint.hpp"
#include "process/memory.hpp"

namespace velquor::game_identity {

namespace {

std::string_view game_module_name(GameRelease release) {
  return release == GameRelease::Fm24 ? "fm.exe" : "game_plugin.dll";
}

// The recorded build a module file with this fingerprint is: the detected one first, else the
// first of the same release in table order. A build without a recorded fingerprint never pins.
const RecordedBuild* pinned_build(const RecordedBuild& detected, std::uint64_t fingerprint) {
  if (detected.module_fingerprint != 0 && detected.module_fingerprint == fingerprint) {
    return &detected;
  }
  for (const RecordedBuild& build : known_builds()) {
    if (build.game == detected.game && build.module_fingerprint != 0 &&
        build.module_fingerprint == fingerprint) {
      return &build;
    }
  }
  return nullptr;
}

}  // namespace

Result<AttachedGame> attach_game(std::uint32_t pid, process::ProcessApi& api, DetectionLog& log) {
  // Every return below drops `process` unless it was moved into the record: the handle is closed
  // on each error path.
  auto process = process::open_game_process(api, pid);
  if (!process) return fail(std::move(process.error()));

  auto detected = detect_game_build(pid, api, log);
  if (!detected) return fail(std::move(detected.error()));
  const RecordedBuild& recorded = *detected->recorded;

  auto module = process::find_module(api, pid, game_module_name(recorded.game));
  if (!module) return fail(std::move(module.error()));
  // Never fingerprint a replaced file as the running one.
  if (module->file_replaced) {
    return fail(fmt::format("o arquivo {} foi trocado no disco depois que o jogo abriu: feche o "
                            "jogo e abra-o de novo",
                            game_module_name(recorded.game)));
  }

  if (auto alive = process::read_memory(*process, module->base, 2); !alive) {
    return fail(fmt::format("ligado ao pid {}, mas não é possível ler a memória dele: {}", pid,
                            alive.error()));
  }

  // An unreadable module file only costs the pinning.
  auto fingerprint = module_fingerprint_of(module->path);

  AttachedGame game;
  const RecordedBuild* pinned =
      fingerprint ? pinned_build(recorded, *fingerprint) : nullptr;
  if (pinned != nullptr) {
    game.build = game_build_of(*pinned);
    game.pinned = true;
    game.status = MapStatus::pinned();
    game.chosen = std::string(pinned->name);
    game.store = pinned->store;
  } else {
    game.store = detected->store;
    const RecordedBuild& first = *recorded_builds_for(recorded.game, detected->store).front();
    game.build = GameBuild{
        .addresses = first.addresses,
        .recorded = &first,
        .recognition = BuildRecognition::detected(DetectionQuality::MatchesRecorded),
        .store = detected->store,
    };
    game.pinned = false;
    game.status = MapStatus::awaiting_save();
  }
  if (fingerprint) game.module_fingerprint = *fingerprint;
  for (const RecordedBuild* build : recorded_builds_for(recorded.game, game.store)) {
    game.candidates.emplace_back(build->name);
  }
  game.release = recorded.game;
  game.module_path = module->path;
  game.module_base = module->base;
  game.module_end = module->end();
  game.pid = pid;
  game.process = std::move(*process);

  // A new record holds no scan and no validation, so this is the whole session summary.
  std::string summary = identity_summary(game);
  if (!fingerprint) summary += fmt::format("\nmodule hash unavailable: {}", fingerprint.error());
  log.write(pid, summary);
  return game;
}

std::string identity_summary(const AttachedGame& game) {
  std::string candidates;
  for (const std::string& name : game.candidates) {
    if (!candidates.empty()) candidates += ", ";
    candidates += name;
  }
  return fmt::format("{} {}; module hash: {}; pinned: {}; candidates: {}; chosen: {}; status: {}",
                     release_label(game.release), store_label(game.store),
                     game.module_fingerprint ? fmt::format("0x{:016X}", *game.module_fingerprint)
                                             : std::string("unavailable"),
                     game.pinned, candidates, game.chosen.value_or("none"),
                     map_status_debug(game.status));
}

void release_attached_game(AttachedGame&& game) {
  game.process.close();
  const AttachedGame dropped = std::move(game);
}

}  // namespace velquor::game_identity
