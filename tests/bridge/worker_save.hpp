#pragma once
// The save the worker tests load: one every validation check accepts, with the user's own manager
// (a human manager leading the first club) as the last element of the staff array.

#include <array>
#include <cstdint>
#include <vector>

#include "fixture/save_builder.hpp"
#include "fixture/staff_club_builder.hpp"
#include "game_identity/builds.hpp"
#include "address_map/good_save.hpp"

namespace velquor::bridge::testing {

using address_map::testing::SaveCounts;

struct WorkerSave {
  WorkerSave(const game_identity::RecordedBuild& build, SaveCounts counts) : good(build, counts) {
    add_manager();
  }
  explicit WorkerSave(const game_identity::RecordedBuild& build)
      : WorkerSave(build, SaveCounts{}) {}

  fixture::SaveBuilder& save() { return good.save; }
  const fixture::SaveBuilder& save() const { return good.save; }
  std::uint64_t staff_count() const { return good.staff.size() + 1; }

  address_map::testing::GoodSave good;
  std::uint64_t manager = 0;
  fixture::ArraySpan staff_array;

 private:
  void add_manager() {
    fixture::StaffSpec spec;
    spec.human_manager = true;
    spec.record = fixture::Record(static_cast<std::size_t>(good.staff_offsets.record_size));
    spec.record->u32(address_map::testing::staff_id_offset(good.save.build().release()), 777'777);
    spec.name = "Dono do Save";
    spec.first_name = "Dono";
    spec.last_name = "do Save";
    spec.ca = 140;
    spec.pa = 150;
    spec.dob = (1978u << 16) | 120u;
    spec.roles = std::array<std::uint8_t, 15>{18, 9, 9, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    spec.club = good.clubs.front();
    manager = fixture::add_staff(good.save, good.staff_offsets, spec).record;
    std::vector<std::uint64_t> staff = good.staff;
    staff.push_back(manager);
    staff_array = good.save.set_staff(staff);
  }
};

}  // namespace velquor::bridge::testing
