#pragma once
// The player profile page: a header, three tabs (overview, positions and traits, contract) and
// their bodies. Every editor changes the page's copy of the record and returns a pending edit;
// the page hands the frame's edits to the shell with their targets moved onto the game's layout.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "edit_history/pending_edit.hpp"
#include "fields/details_layouts.hpp"
#include "fields/game_date.hpp"
#include "fields/schema.hpp"
#include "money/money.hpp"
#include "player/player_profile.hpp"
#include "shell/shell_types.hpp"
#include "shell/ui_store.hpp"

namespace velquor::profile_ui {

enum class PlayerTab : std::uint8_t { Overview = 0, PositionsAndTraits = 1, Contract = 2 };

using Edits = std::vector<edit_history::PendingEdit>;

Edits show_player_profile(const fields::ReleaseSchema& schema,
                          std::optional<fields::GameDate> today, shell::UiStore& ui,
                          player::PlayerProfile& profile, std::uint8_t& tab,
                          std::uint64_t record_address, money::WagePeriod wage_period,
                          const std::optional<std::string>& face_pack_path,
                          shell::NameRecords& names);

// The overview tab: the overview column, the reputation card and the four attribute cards.
void attributes_section(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                        player::PlayerProfile& profile, std::uint64_t record_address,
                        money::WagePeriod wage_period,
                        const std::optional<std::string>& face_pack_path,
                        shell::NameRecords& names, Edits& edits);

void overview_column(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                     player::PlayerProfile& profile, std::uint64_t record_address,
                     money::WagePeriod wage_period,
                     const std::optional<std::string>& face_pack_path,
                     shell::NameRecords& names, Edits& edits);

void reputation_card(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                     player::PlayerProfile& profile, std::uint64_t record_address, Edits& edits);

void injury_editor(shell::UiStore& ui, const player::InjuryEntry& injury,
                   std::optional<fields::GameDate> profile_date, Edits& edits);

void unavailability_editor(shell::UiStore& ui, const player::AbsenceEntry& absence,
                           const fields::PlayerDetailsLayout& layout,
                           std::optional<fields::GameDate> profile_date, Edits& edits);

// The positions and traits tab in the available width and height.
void positions_and_traits_tab(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                              player::PlayerProfile& profile, std::uint64_t record_address,
                              Edits& edits, float width, float height);

void positions_section(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                       player::PlayerProfile& profile, std::uint64_t record_address,
                       Edits& edits, float side);

void traits_section(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                    player::PlayerProfile& profile, std::uint64_t record_address, Edits& edits);

// The contract sub-record's fields are edited at the contract's address, the asking price at
// `record_address` as every other own field of the page.
void contract_tab(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                  player::PlayerProfile& profile, std::uint64_t record_address, Edits& edits);

}  // namespace velquor::profile_ui
