/*
 * Adapts the player, staff and club loaders to the function table through which the layout checks
 * read records. Each adapter runs one loader, hands its error on unchanged, and otherwise moves
 * out just the parts that go into the view.
 */
#include "club/club_loader.hpp"
#include "player/player_loader.hpp"
#include "staff/staff_loader.hpp"
#include "address_map/layout_checks.hpp"

namespace velquor::address_map {

namespace {

Result<PlayerView> load_player(const game_identity::AttachedGame& game, std::uint64_t address,
                               std::uint64_t index) {
  auto profile = player::load_player_profile(game, address, index);
  if (!profile) return fail(std::move(profile.error()));
  return PlayerView{std::move(profile->name), std::move(profile->record),
                    profile->contract_address, std::move(profile->contract)};
}

Result<StaffView> read_staff(const game_identity::AttachedGame& game, std::uint64_t address,
                             std::uint64_t index) {
  auto record = staff::read_staff_record(game, address, index);
  if (!record) return fail(std::move(record.error()));
  // The name is worked out before the record is moved into the view; the other way round the
  // lookup would see a moved-from record.
  auto name = staff::staff_display_name(game, record->record);
  return StaffView{std::move(name), std::move(record->record)};
}

Result<ClubNames> load_club(const game_identity::AttachedGame& game, std::uint64_t address,
                            std::uint64_t index) {
  auto profile = club::load_club_profile(game, address, index);
  if (!profile) return fail(std::move(profile.error()));
  return ClubNames{std::move(profile->full_name), std::move(profile->name)};
}

}  // namespace

const LayoutRecordReaders& editor_record_readers() {
  // Built on the first call and shared afterwards, so the returned reference stays valid between
  // calls.
  static const LayoutRecordReaders readers{load_player, read_staff, load_club};
  return readers;
}

}  // namespace velquor::address_map
