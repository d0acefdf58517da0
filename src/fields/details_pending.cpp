// Placeholders for the detail-list layouts until the record loaders define them. Only their
// presence per release matters here.
#include "fields/schema.hpp"

namespace velquor::fields {

struct PlayerDetailsLayout {
  int pending;
};
struct StaffDetailsLayout {
  int pending;
};

namespace {
constexpr PlayerDetailsLayout kFm24PlayerDetails{0};
constexpr PlayerDetailsLayout kFm27PlayerDetails{0};
constexpr StaffDetailsLayout kFm27StaffDetails{0};
}  // namespace

const PlayerDetailsLayout* fm24_player_details() { return &kFm24PlayerDetails; }
const PlayerDetailsLayout* fm27_player_details() { return &kFm27PlayerDetails; }
const StaffDetailsLayout* fm27_staff_details() { return &kFm27StaffDetails; }

}  // namespace velquor::fields
