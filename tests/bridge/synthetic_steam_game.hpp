#pragma once
// The synthetic game running a save as a Steam copy of FM27: how the end-to-end tests and the
// window tests' launcher start the game the real worker attaches to.

#include <optional>
#include <utility>

#include "bridge/worker_fixture.hpp"
#include "core/bytes.hpp"
#include "core/result.hpp"
#include "fixture/save_builder.hpp"
#include "fixture/synthetic_game.hpp"

namespace velquor::bridge::testing {

// `module_file`: the module file the game maps; none: the save's own.
inline Result<fixture::SyntheticGame> start_fm27_steam_game(
    const fixture::SaveBuilder& save, std::optional<Bytes> module_file = std::nullopt) {
  fixture::SyntheticGameOptions options = save.synthetic_options();
  options.install_folder = steam_folder(game_identity::GameRelease::Fm27);
  options.modules.at(0).file = module_file ? std::move(*module_file) : save.module_file();
  return fixture::SyntheticGame::start(std::move(options));
}

}  // namespace velquor::bridge::testing
