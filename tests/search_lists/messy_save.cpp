/*
 * Builds a fake game save from sound and deliberately damaged records, repeatable from a seed.
 * build_messy_save first fills pools of names, strings, teams and contracts, then makes clubs,
 * players and staff that point to one another through them, and last the element arrays over those
 * records. One generator runs from the clubs to the arrays, so adding, dropping or moving a draw
 * changes what later steps produce for the same seed. Damage that bytes cannot express, such as a
 * failing read, is collected as callbacks in MessySave::faults, and attach applies it to the
 * loaded process.
 */
#include "search_lists/messy_save.hpp"

#include <algorithm>
#include <array>
#include <random>
#include <string>

#include "fixture/staff_club_builder.hpp"

namespace velquor::search_lists::testing {

namespace {

using fixture::Record;
using fixture::SaveBuilder;

// The player record's own offsets per release, as the game lays them out.
struct PlayerLayout {
  std::uint64_t size = 0;
  std::uint64_t uid = 0;
  std::uint64_t ca = 0;
  std::uint64_t pa = 0;
  std::uint64_t dob = 0;
  std::uint64_t name = 0;  // game string
  std::uint64_t first = 0;  // name records
  std::uint64_t last = 0;
  std::optional<std::uint64_t> common;
  std::optional<std::uint64_t> name2;  // FM26: a second full name and its name records
  // make_players tests only name2 before it uses first2 and last2, so the three must be set
  // together.
  std::optional<std::uint64_t> first2;
  std::optional<std::uint64_t> last2;
  std::uint64_t team = 0x130;  // team object; its club at 0x30
  std::uint64_t contract = 0;  // contract object; FM27: its team at 0x10
};

// FM26 and FM27 share most offsets, but FM26 has the second name set and no common name, and FM27
// the reverse. A release without a case here would keep a size of 0 and the default offsets.
PlayerLayout player_layout(game_identity::GameRelease release) {
  PlayerLayout l;
  switch (release) {
    case game_identity::GameRelease::Fm24:
      l.size = 1000, l.uid = 0x284, l.ca = 0x200, l.pa = 0x202, l.dob = 0x2BC;
      l.name = 0x2C0, l.first = 0x2D0, l.last = 0x2D8, l.common = 0x2E0, l.contract = 0x340;
      break;
    case game_identity::GameRelease::Fm26:
      l.size = 992, l.uid = 0x294, l.ca = 0x264, l.pa = 0x266, l.dob = 0x310;
      l.name = 0x2C8, l.first = 0x2D8, l.last = 0x2E0, l.contract = 0x330;
      l.name2 = 0x3C0, l.first2 = 0x3D0, l.last2 = 0x3D8;
      break;
    case game_identity::GameRelease::Fm27:
      l.size = 992, l.uid = 0x294, l.ca = 0x264, l.pa = 0x266, l.dob = 0x310;
      l.name = 0x2C8, l.first = 0x2D8, l.last = 0x2E0, l.common = 0x2E8, l.contract = 0x330;
      break;
  }
  return l;
}

std::uint64_t staff_id_offset(game_identity::GameRelease release) {
  return release == game_identity::GameRelease::Fm24 ? 0x104 : 0x10C;
}

// Never mapped: what a pointer into freed memory meets.
constexpr std::uint64_t kFreed = 0x700000000000;
// Blocks placed alone here end where their bytes end, so a longer read runs off them.
constexpr std::uint64_t kIslands = 0x600000000000;

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : rng_(seed) {}
  // Gives 0 to n - 1. With n = 0 it returns 0 and uses up no random number.
  std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : rng_() % n; }
  bool chance(unsigned percent) { return below(100) < percent; }
  // `from` must not be empty, since element 0 is taken even then. The reference stays valid only
  // while the vector is unchanged.
  template <class T>
  const T& pick(const std::vector<T>& from) {
    return from[static_cast<std::size_t>(below(from.size()))];
  }

 private:
  std::mt19937 rng_;
};

// Pointer values that the record builders draw from with equal odds, so a value listed several
// times turns up more often.
struct Pools {
  std::vector<std::uint64_t> name_records;  // 0 and broken ones included
  std::vector<std::uint64_t> strings;       // game strings, 0 and broken ones included
  std::vector<std::uint64_t> teams;         // team objects, 0 and broken ones included
  std::vector<std::uint64_t> contracts;     // FM27 contracts
};

// Bytes that end where their page ends, with nothing mapped after that page: a longer read runs
// off them, in the fake and in a real process alike.
std::uint64_t island(MessySave& out, ByteView bytes) {
  constexpr std::uint64_t kPage = 0x1000;
  // Tries every sixteenth page until one shows only zeros. A taken page is known by its contents
  // alone, so `bytes` needs a nonzero byte, or a later call would choose the same page. It must
  // also fit in one page.
  std::uint64_t page = kIslands;
  while (out.save.peek(page, kPage) != Bytes(kPage, 0)) page += 16 * kPage;
  // The eight bytes of "Ilha", four of length and four of text, start 0xFF8 into the page, so the
  // ninth byte would lie on the next one.
  const std::uint64_t at = page + kPage - bytes.size();
  out.save.place(at, bytes);
  return at;
}

Bytes game_string_bytes(std::string_view text) {
  Bytes b(4 + text.size());
  store_le(b.data(), static_cast<std::uint32_t>(text.size()));
  std::copy(text.begin(), text.end(), b.begin() + 4);
  return b;
}

Pools make_pools(MessySave& out) {
  SaveBuilder& s = out.save;
  Pools p;
  p.name_records = {0, 0, 0, 0};
  for (const char* text : {"Rui", "Costa", "Ana", "Silva", "João", "Müller", "Zé"}) {
    const std::uint64_t record = s.add_name_record(text);
    p.name_records.push_back(record);
    p.name_records.push_back(record);  // shared by many persons
  }
  p.name_records.push_back(s.add_name_record(std::string(64, 'n')));  // the longest
  p.name_records.push_back(s.add_name_record(std::string(65, 'n')));  // one byte too long
  p.name_records.push_back(s.add(Record(16).ptr(0, s.add_raw_game_string(0, {}))));
  // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 cannot continue it, so the text goes wrong only
  // after a valid first letter.
  const std::uint8_t bad_utf8[] = {'A', 0xC3, 0x28};
  p.name_records.push_back(s.add(Record(16).ptr(0, s.add_raw_game_string(3, bad_utf8))));
  p.name_records.push_back(s.add(Record(16).ptr(0, kFreed + 0x100)));  // string freed
  p.name_records.push_back(kFreed + 0x200);                             // record freed
  p.name_records.push_back(0xFFFF);
  // A short string at the end of its mapping: the 68-byte block does not read.
  p.name_records.push_back(s.add(Record(16).ptr(0, island(out, game_string_bytes("Ilha")))));

  p.strings = {0, 0, kFreed + 0x300, 0x10000};
  for (const char* text : {"Rui Manuel César Costa", "Pelé", "  ", "Jo\u00e3o\u2003M\u00e1rio Silva",
                           "\t\n", "Ronaldo"}) {
    p.strings.push_back(s.add_game_string(text));
  }
  p.strings.push_back(s.add_game_string(std::string(256, 'x')));
  p.strings.push_back(s.add_raw_game_string(257, Bytes(257, 'y')));
  p.strings.push_back(s.add_raw_game_string(0, {}));
  p.strings.push_back(s.add_raw_game_string(2, ByteView(bad_utf8).subspan(1)));
  p.strings.push_back(island(out, game_string_bytes("Fim")));  // the 260-byte block runs off
  return p;
}

// Clubs with and without names, a reduced finance class, missing finance, repeated UIDs, a UID
// that does not read; the teams the players point to.
std::vector<std::uint64_t> make_clubs(MessySave& out, Generator& g, Pools& pools,
                                      const fixture::ClubLayout& layout) {
  SaveBuilder& s = out.save;
  std::vector<std::uint64_t> clubs;
  for (int i = 0; i < 24; ++i) {
    fixture::ClubSpec spec;
    spec.record = Record(static_cast<std::size_t>(layout.read_size));
    // The gender byte of FM26 (0x161) and FM27 (0xB9); FM24 has none.
    spec.record->u8(0x161, g.chance(30) ? 1 : 0).u8(0xB9, g.chance(30) ? 1 : 0);
    // About 15 percent of the clubs share UID 7. The others get 1000 to 1023 by position and stay
    // unique.
    spec.uid = g.chance(15) ? 7 : static_cast<std::uint32_t>(1000 + i);
    // Variants 0 and 7 keep both names, 1 lacks the full name, 2 the short one and 5 both. In 3
    // and 4 the short name is unreadable or empty while the full name is sound. In 6 the short
    // name is null and the full name freed.
    const auto variant = g.below(8);
    if (variant != 1 && variant != 5) spec.full_name = "Clube Completo " + std::to_string(i);
    if (variant != 2 && variant != 5) spec.name = "Clube " + std::to_string(i);
    spec.finance = !g.chance(15);
    spec.finance_class = g.chance(25) ? fixture::FinanceClass::Reduced : fixture::FinanceClass::Full;
    spec.teams = false;
    spec.stadium = false;
    spec.info = false;
    const fixture::ClubAddresses club = fixture::add_club(s, layout, spec);
    if (variant == 3) s.place_u64(club.record + layout.name, kFreed + 0x400);  // name unreadable
    if (variant == 4) s.place_u64(club.record + layout.name, s.add_raw_game_string(0, {}));
    if (variant == 6) {
      s.place_u64(club.record + layout.name, 0);
      s.place_u64(club.record + layout.full_name, kFreed);
    }
    if (g.chance(10)) {
      // The address is copied into the callback, because that runs only in attach, long after this
      // loop has ended.
      const std::uint64_t uid_at = club.record + layout.uid;
      out.faults.push_back([uid_at](fixture::FakeProcess& p) { p.fail_reads_at(uid_at); });
    }
    clubs.push_back(club.record);
    for (int t = 0; t < 2; ++t) pools.teams.push_back(s.add(Record(176).ptr(0x30, club.record)));
  }
  // Teams whose club is no club row, is freed, is not plausible; a team object that is freed.
  pools.teams.push_back(s.add(Record(176).ptr(0x30, s.add(Record(208)))));
  pools.teams.push_back(s.add(Record(176).ptr(0x30, kFreed + 0x500)));
  pools.teams.push_back(s.add(Record(176).ptr(0x30, 0x10000)));
  pools.teams.push_back(kFreed + 0x600);
  pools.teams.push_back(0);
  // The highest address accepted as a pointer: it passes a range check, but the club word 0x30
  // bytes on lies beyond the range.
  pools.teams.push_back(0x7FFFFFFFFFFF);
  for (int c = 0; c < 40; ++c) {
    pools.contracts.push_back(s.add(Record(196).ptr(0x10, g.pick(pools.teams))));
  }
  pools.contracts.push_back(0);
  pools.contracts.push_back(kFreed + 0x700);
  return clubs;
}

// A record at `address` whose reads stop after `keep` bytes.
void cut_after(MessySave& out, std::uint64_t address, std::uint64_t keep) {
  const std::uint64_t at = address + keep;
  out.faults.push_back([at](fixture::FakeProcess& p) { p.stop_reads_at(at); });
}

// Element values that are no records, point into freed memory, or repeat an earlier element.
std::uint64_t odd_element(Generator& g, const std::vector<std::uint64_t>& records) {
  // 0xFFFF and 0x800000000000 lie just outside the accepted address range and 0x10000 is its
  // lowest value. The freed addresses pass a range check and fail only when read.
  switch (g.below(6)) {
    case 0: return 0;
    case 1: return 0xFFFF;
    case 2: return 0x800000000000;
    case 3: return kFreed + 0x800 + 8 * g.below(64);
    case 4: return 0x10000;
    default: return records.empty() ? 0 : g.pick(records);
  }
}

std::vector<std::uint64_t> make_players(MessySave& out, Generator& g, const Pools& pools) {
  SaveBuilder& s = out.save;
  const game_identity::GameRelease release = s.build().release();
  const PlayerLayout l = player_layout(release);
  // Player-coach objects need both values. Where one is 0, the && further down also skips its
  // draw, so the same seed gives such a build a different random sequence.
  const bool coaches = s.addresses().player_coach_vtable_rva != 0 &&
                       s.schema().player_coach_insert_size != 0;
  std::vector<std::uint64_t> players;
  for (int i = 0; i < 160; ++i) {
    // About half the records are filled with 0x5A, so a read at a wrong offset does not just find
    // zeros there.
    Record r(static_cast<std::size_t>(l.size), static_cast<std::uint8_t>(g.below(2) ? 0 : 0x5A));
    r.u64(0, s.module_base() + 0x1000);
    // ca is 0 to 200. About one pa in five is 65336 to 65535, which as a signed 16-bit number is
    // -200 to -1.
    r.u32(l.uid, static_cast<std::uint32_t>(g.below(1u << 31)))
        .u16(l.ca, static_cast<std::uint16_t>(g.below(201)))
        .u16(l.pa, g.chance(20) ? static_cast<std::uint16_t>(0xFFFF - g.below(200))
                                : static_cast<std::uint16_t>(g.below(201)));
    // The year sits in the upper 16 bits: 1980 << 16 | 42 is 129761322. About one record in ten
    // has year 0.
    r.u32(l.dob, g.chance(10) ? 0u : static_cast<std::uint32_t>((1980 + g.below(30)) << 16 | 42));
    if (l.common) r.ptr(*l.common, g.chance(30) ? g.pick(pools.name_records) : 0);
    r.ptr(l.first, g.pick(pools.name_records)).ptr(l.last, g.pick(pools.name_records));
    r.ptr(l.name, g.pick(pools.strings));
    if (l.name2) {
      r.ptr(*l.name2, g.chance(50) ? g.pick(pools.strings) : 0x10000);
      r.ptr(*l.first2, g.pick(pools.name_records)).ptr(*l.last2, g.pick(pools.name_records));
    }
    r.ptr(l.team, g.pick(pools.teams));
    if (!pools.contracts.empty()) r.ptr(l.contract, g.pick(pools.contracts));
    fixture::PlayerObject object{r, coaches && g.chance(25), {}, std::nullopt};
    const std::uint64_t address = s.add_player(object);
    if (!pools.contracts.empty() && !object.player_coach && g.chance(40)) {
      // The contract allocated right after the player (or 16 bytes on, its team word then just
      // past the bytes read with the record), its team word at times cut off.
      if (g.chance(30)) s.allocate(16);
      const std::uint64_t contract = s.add(Record(196).ptr(0x10, g.pick(pools.teams)));
      s.place_u64(address + l.contract, contract);
      // Keeps 0 to 7 bytes of the 8-byte team word at 0x10, so it is never whole. With the
      // contract 992 bytes after the player's start, reads stop 1008 to 1015 bytes in.
      if (g.chance(10)) cut_after(out, address, contract - address + 0x10 + g.below(8));
    }
    // The first 8 bytes stay readable. For a 992-byte record the cut falls 8 to 1299 bytes in, so
    // it can also land behind the record, in what was placed after it.
    if (g.chance(6)) cut_after(out, address, 8 + g.below(l.size + 300));
    players.push_back(address);
  }
  return players;
}

std::vector<std::uint64_t> make_staff(MessySave& out, Generator& g,
                                      const std::vector<std::uint64_t>& clubs,
                                      bool record_at_lowest_address) {
  SaveBuilder& s = out.save;
  const game_identity::GameRelease release = s.build().release();
  const fixture::StaffLayout layout =
      release == game_identity::GameRelease::Fm24   ? fixture::fm24_staff_layout()
      : release == game_identity::GameRelease::Fm26 ? fixture::fm26_staff_layout()
                                                    : fixture::fm27_staff_layout();
  const std::vector<std::string> first_names{"Jorge", "Abel", "Rui"};
  const std::vector<std::string> full_names{"José Mourinho", "Abel", " ", "Luiz Felipe Scolari"};
  std::vector<std::uint64_t> staff;
  for (int i = 0; i < 90; ++i) {
    fixture::StaffSpec spec;
    spec.record = Record(static_cast<std::size_t>(layout.record_size));
    spec.record->u32(staff_id_offset(release), static_cast<std::uint32_t>(5000 + i));
    spec.human_manager = g.chance(30);
    // Gives the years 0, 1900, 1962 and 1963. build_per_record drops human managers with the first
    // two, so both kept and dropped ones occur.
    const auto year = g.below(4);
    spec.dob = year == 0   ? 42u
               : year == 1 ? (1900u << 16 | 1u)
                           : ((1960u + static_cast<std::uint32_t>(year)) << 16 | 5u);
    spec.ca = static_cast<std::uint16_t>(g.below(201));
    spec.pa = static_cast<std::uint16_t>(g.below(201));
    if (g.chance(60)) spec.first_name = g.pick(first_names);
    if (g.chance(60)) spec.last_name = "Jesus";
    if (g.chance(60)) spec.name = g.pick(full_names);
    if (layout.common_name && g.chance(20)) spec.common_name = "Mister";
    if (g.chance(70)) {
      std::array<std::uint8_t, 15> roles{};
      for (auto& level : roles) level = static_cast<std::uint8_t>(g.below(21));
      spec.roles = roles;
    }
    if (!clubs.empty() && g.chance(50)) spec.club = g.pick(clubs);
    // Only the first record can take this address. The 0x10000 values used elsewhere as odd
    // pointers then lead to this record instead of to unmapped memory.
    if (i == 0 && release == game_identity::GameRelease::Fm27 && record_at_lowest_address) {
      spec.address = 0x10000;
    }
    const fixture::StaffAddresses placed = fixture::add_staff(s, layout, spec);
    if (spec.roles && g.chance(15)) {
      // A role record cut short, or freed.
      const std::uint8_t few[10] = {3, 3, 3};
      const std::uint64_t role = g.chance(50) ? island(out, few) : kFreed + 0x900;
      const std::uint64_t at = spec.human_manager && layout.human_manager_block != 0
                                   ? placed.record + layout.human_manager_block + layout.role_ptr
                                   : placed.record + layout.role_ptr;
      s.place_u64(at, role);
    }
    if (g.chance(6)) cut_after(out, placed.record, 8 + g.below(layout.record_size + 900));
    staff.push_back(placed.record);
  }
  return staff;
}

// Goes through the records in order and starts again at the end: of 400 elements over 160 players,
// 0, 160 and 320 name the same record unless an odd value replaces them. `records` must not be
// empty when `count` is above 0, because of the modulo.
std::vector<std::uint64_t> element_array(Generator& g, const std::vector<std::uint64_t>& records,
                                         std::uint64_t count) {
  std::vector<std::uint64_t> elements;
  elements.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    elements.push_back(g.chance(12) ? odd_element(g, records)
                                    : records[static_cast<std::size_t>(i % records.size())]);
  }
  return elements;
}

}  // namespace

// The faults go on after attach_fake, so they cannot disturb the attaching itself. The save is not
// changed, so it can be attached again under another pid with the same faults.
game_identity::AttachedGame MessySave::attach(fixture::FakeProcessApi& api,
                                              std::uint32_t pid) const {
  game_identity::AttachedGame game = save.attach_fake(api, pid);
  for (const auto& fault : faults) fault(api.process(pid));
  return game;
}

MessySave build_messy_save(const MessySaveSpec& spec) {
  MessySave out{spec.addresses ? SaveBuilder(*spec.build, *spec.addresses) : SaveBuilder(*spec.build),
                {},
                {}};
  Generator g(spec.seed);
  const game_identity::GameRelease release = out.save.build().release();
  const fixture::ClubLayout club_layout =
      release == game_identity::GameRelease::Fm24   ? fixture::fm24_club_layout()
      : release == game_identity::GameRelease::Fm26 ? fixture::fm26_club_layout()
                                                    : fixture::fm27_club_layout();
  Pools pools = make_pools(out);
  const std::vector<std::uint64_t> clubs = make_clubs(out, g, pools, club_layout);
  // make_clubs adds contracts whatever the release, which keeps its draws the same for a given
  // seed. Emptying the pool here makes make_players write contracts for FM27 only.
  if (release != game_identity::GameRelease::Fm27) pools.contracts.clear();
  const std::vector<std::uint64_t> players = make_players(out, g, pools);
  const std::vector<std::uint64_t> staff =
      make_staff(out, g, clubs, spec.record_at_lowest_address);

  const auto humans = out.save.set_humans(element_array(g, players, spec.humans));
  const auto staff_array = out.save.set_staff(element_array(g, staff, spec.staff));
  const auto club_array = out.save.set_clubs(element_array(g, clubs, spec.clubs));
  out.arrays = SaveArrays{{humans.begin, humans.count(8)},
                          {staff_array.begin, staff_array.count(8)},
                          {club_array.begin, club_array.count(8)}};
  // One element of each array that does not read at all.
  for (const auto& [array, count] : {std::pair{humans, spec.humans}, std::pair{staff_array, spec.staff}}) {
    // The middle element is chosen: with 400 elements number 200, 1600 bytes into the array.
    // Arrays of fewer than three elements are left readable.
    if (count < 3) continue;
    const std::uint64_t at = array.begin + 8 * (count / 2);
    out.faults.push_back([at](fixture::FakeProcess& p) { p.fail_reads_at(at); });
  }
  return out;
}

}  // namespace velquor::search_lists::testing
