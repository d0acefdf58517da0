#include "search_lists/search_lists.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>
#include <chrono>
#include <cstdio>

#include "fields/schema.hpp"
#include "person/display_name.hpp"
#include "person/game_structures.hpp"
#include "process/builds.hpp"
#include "process/memory.hpp"
#include "process/readers.hpp"
#include "search_lists/batch_reads.hpp"

namespace velquor::search_lists {

namespace {

// An array element is tried as a record in this range, a little wider than the plausible one.
constexpr std::uint64_t kRecordMin = 0x10000;
constexpr std::uint64_t kRecordMax = 0x7FFFFFFFFFFF;
// Elements handled per batch: large enough that a scatter read fills its calls, small enough that
// progress comes often.
constexpr std::size_t kChunk = 4096;
// The first pointers of the clubs array that tell one save from another, as the save gate does.
constexpr std::uint64_t kClubSample = 8;

bool accepted_record(std::uint64_t address) {
  return address >= kRecordMin && address <= kRecordMax;
}

// The catalogue offsets the rows take their values from.
struct ListFields {
  std::uint64_t p_uid = 0;
  std::uint64_t p_ca = 0;
  std::uint64_t p_pa = 0;
  std::uint64_t p_dob = 0;
  std::uint64_t s_id = 0;
  std::uint64_t s_ca = 0;
  std::uint64_t s_pa = 0;
  std::uint64_t s_dob = 0;
  std::optional<std::uint64_t> s_role_ptr;
  std::uint64_t c_uid = 0;
  std::uint64_t c_name = 0;
  std::uint64_t c_full_name = 0;
  std::optional<std::uint64_t> c_gender;
};

Result<ListFields> look_up_fields(const fields::ReleaseSchema& schema) {
  std::optional<std::string> error;
  const auto required = [&](std::string_view key) -> std::uint64_t {
    if (error) return 0;
    if (fields::find_field(schema, key) == nullptr) {
      error = fmt::format("{} missing", key);
      return 0;
    }
    const auto offset = fields::field_offset(schema, key);
    if (!offset) {
      error = fmt::format("{} no offset", key);
      return 0;
    }
    return *offset;
  };
  ListFields f;
  f.p_uid = required("p_uid");
  f.p_ca = required("p_ca");
  f.p_pa = required("p_pa");
  f.p_dob = required("p_dob");
  f.s_id = required("s_id");
  f.s_ca = required("s_ca");
  f.s_pa = required("s_pa");
  f.s_dob = required("s_dob");
  f.s_role_ptr = fields::field_offset(schema, "s_role_ptr");
  f.c_uid = required("c_uid");
  f.c_name = required("c_name");
  f.c_full_name = required("c_full_name");
  f.c_gender = fields::field_offset(schema, "c_gender");
  if (error) return fail(std::move(*error));
  return f;
}

// A value of the image, 0 when its bytes do not lie inside it.
template <class T>
T image_value(ByteView image, std::uint64_t offset) {
  if (offset > image.size()) return 0;
  return load_le<T>(image, static_cast<std::size_t>(offset)).value_or(0);
}

std::uint8_t image_byte(ByteView image, std::uint64_t offset) {
  return offset < image.size() ? image[static_cast<std::size_t>(offset)] : 0;
}

// The year half of a date word; 0 when the whole word does not lie inside the image.
std::uint16_t image_year(ByteView image, std::uint64_t offset) {
  if (offset > image.size() || image.size() - offset < 4) return 0;
  return image_value<std::uint16_t>(image, offset + 2);
}

// The pointer an Own field holds in the image, as the loaders' name readers take it: 0 when the
// field is missing, not Own or does not fit.
struct ImagePointer {
  std::optional<std::uint64_t> offset;
  explicit ImagePointer(const fields::ReleaseSchema& schema, std::string_view key) {
    const fields::FieldDef* def = fields::find_field(schema, key);
    if (def != nullptr && def->location == fields::FieldLocation::Own) offset = def->offset;
  }
  std::uint64_t in(ByteView image) const {
    return offset ? image_value<std::uint64_t>(image, *offset) : 0;
  }
};

// What every phase of the build shares.
struct Build {
  const process::AttachedGame& game;
  const fields::ReleaseSchema& schema;
  const ListFields& fields;
  const ProgressSink& progress;
  std::uint64_t total = 0;
  NameTexts names;

  const process::ProcessHandle& process() const { return game.process; }

  // The progress rule: after each row added, when the elements looked at so far are a multiple of
  // the step.
  void row_added(std::uint64_t visited) const {
    if (visited % kProgressStep == 0 && progress) progress(visited, total);
  }
};

// Elements [first, first + n) of a pointer array; a failed read counts as 0. The run is read in
// one call; only when that fails is each element read alone, so that a bad element costs itself.
std::vector<std::uint64_t> read_elements(const process::ProcessHandle& process,
                                         std::uint64_t begin, std::uint64_t first, std::size_t n) {
  std::vector<std::uint64_t> elements(n, 0);
  const std::uint64_t start = begin + 8 * first;
  const std::uint64_t length = 8 * static_cast<std::uint64_t>(n);
  if (n != 0 && start <= std::numeric_limits<std::uint64_t>::max() - length) {
    Bytes block(static_cast<std::size_t>(length));
    if (process::read_memory_into(process, start, block)) {
      for (std::size_t k = 0; k < n; ++k) {
        elements[k] = load_le_unchecked<std::uint64_t>(block.data() + 8 * k);
      }
      return elements;
    }
  }
  std::vector<std::uint64_t> addresses(n);
  for (std::size_t k = 0; k < n; ++k) addresses[k] = begin + 8 * (first + k);
  const auto words = read_words(process, addresses);
  for (std::size_t k = 0; k < n; ++k) elements[k] = words[k].value_or(0);
  return elements;
}

// Drops the rows not marked, keeping the order of the others.
template <class Row>
void keep_only(std::vector<Row>& rows, const std::vector<std::uint8_t>& keep) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (keep[i] == 0) continue;
    if (kept != i) rows[kept] = std::move(rows[i]);
    ++kept;
  }
  rows.resize(kept);
}

// --- Players -----------------------------------------------------------------------------------

struct PlayerNameFields {
  ImagePointer common, first, last, full, full2, first2, last2;
  explicit PlayerNameFields(const fields::ReleaseSchema& s)
      : common(s, "p_name_common_sub"),
        first(s, "p_name_first_sub"),
        last(s, "p_name_last_sub"),
        full(s, "p_name"),
        full2(s, "p_name2"),
        first2(s, "p_name2_first_sub"),
        last2(s, "p_name2_last_sub") {}
};

// The player records of the candidates, in their plain layout; false for those that do not read.
std::vector<std::uint8_t> read_player_images(const Build& build, std::vector<PlayerRow>& rows) {
  const fields::ReleaseSchema& schema = build.schema;
  const std::uint64_t size = schema.player_record_size;
  std::vector<std::uint8_t> ok(rows.size(), 0);

  ReadBatch batch;
  std::vector<std::size_t> asked;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A player-coach object only reads further, so a record whose plain size does not fit is
    // skipped whatever its class.
    if (!person::is_plausible_span(rows[i].address, size)) continue;
    rows[i].image.resize(static_cast<std::size_t>(size));
    batch.add(rows[i].address, rows[i].image);
    asked.push_back(i);
  }
  batch.run(build.process());

  const std::uint64_t rva = build.game.build.addresses.player_coach_vtable_rva;
  const auto marker = rva == 0 ? std::nullopt : person::checked_add(build.game.module_base, rva);
  std::vector<std::size_t> coaches;
  for (std::size_t k = 0; k < asked.size(); ++k) {
    if (!batch.ok(k)) continue;
    PlayerRow& row = rows[asked[k]];
    const bool coach = marker && person::is_plausible_address(row.address) &&
                       row.address <= person::kLastWordAddress && row.image.size() >= 8 &&
                       load_le_unchecked<std::uint64_t>(row.image.data()) == *marker;
    if (coach && schema.player_coach_insert_size != 0) {
      coaches.push_back(asked[k]);
    } else {
      ok[asked[k]] = 1;
    }
  }
  if (coaches.empty()) return ok;

  // Player-coach objects: read again with their block, which is then cut out.
  const std::uint64_t extra = schema.player_coach_insert_size;
  const auto total = person::checked_add(size, extra);
  std::vector<Bytes> whole(coaches.size());
  batch.clear();
  std::vector<std::size_t> read;
  for (std::size_t c = 0; c < coaches.size(); ++c) {
    if (!total || !person::is_plausible_span(rows[coaches[c]].address, *total)) continue;
    whole[c].resize(static_cast<std::size_t>(*total));
    batch.add(rows[coaches[c]].address, whole[c]);
    read.push_back(c);
  }
  batch.run(build.process());
  const std::uint64_t f = schema.player_coach_insert_offset;
  const auto block_end = person::checked_add(f, extra);
  for (std::size_t k = 0; k < read.size(); ++k) {
    if (!batch.ok(k) || !block_end || size < f || *total < *block_end) continue;
    Bytes& bytes = whole[read[k]];
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(f),
                bytes.begin() + static_cast<std::ptrdiff_t>(*block_end));
    bytes.resize(static_cast<std::size_t>(size));
    PlayerRow& row = rows[coaches[read[k]]];
    row.image = std::move(bytes);
    row.player_coach_extra = extra;
    ok[coaches[read[k]]] = 1;
  }
  return ok;
}

// read_player_names for every row, one level of the name rule at a time.
void name_players(Build& build, std::vector<PlayerRow>& rows) {
  const PlayerNameFields f(build.schema);
  std::vector<std::uint8_t> named(rows.size(), 0);
  std::vector<std::uint64_t> wanted;
  std::vector<std::size_t> left;

  const auto fetch = [&](std::initializer_list<const ImagePointer*> pointers) {
    wanted.clear();
    for (const std::size_t i : left) {
      for (const ImagePointer* p : pointers) wanted.push_back(p->in(rows[i].image));
    }
    build.names.fetch(build.process(), wanted);
  };
  const auto text = [&](const ImagePointer& p, std::size_t i) -> const std::optional<std::string>& {
    return build.names.text(p.in(rows[i].image));
  };
  const auto still_left = [&] {
    std::erase_if(left, [&](std::size_t i) { return named[i] != 0; });
  };
  const auto name = [&](std::size_t i, std::string value) {
    rows[i].name = std::move(value);
    named[i] = 1;
  };

  for (std::size_t i = 0; i < rows.size(); ++i) left.push_back(i);
  fetch({&f.common});
  for (const std::size_t i : left) {
    if (const auto& common = text(f.common, i)) name(i, *common);
  }
  still_left();
  fetch({&f.first, &f.last});
  for (const std::size_t i : left) {
    const auto& first = text(f.first, i);
    const auto& last = text(f.last, i);
    if (first && last) name(i, fmt::format("{} {}", *first, *last));
  }
  still_left();

  // The full-name strings, then the second one where it is a plausible pointer.
  for (const ImagePointer* full : {&f.full, &f.full2}) {
    wanted.clear();
    std::vector<std::size_t> asked;
    for (const std::size_t i : left) {
      const std::uint64_t pointer = full->in(rows[i].image);
      if (full == &f.full2 && !person::is_plausible_address(pointer)) continue;
      wanted.push_back(pointer);
      asked.push_back(i);
    }
    const auto strings = read_game_strings(build.process(), wanted);
    for (std::size_t k = 0; k < asked.size(); ++k) {
      if (strings[k]) name(asked[k], person::short_display_name(*strings[k]));
    }
    still_left();
  }

  fetch({&f.first2, &f.last2});
  for (const std::size_t i : left) {
    const std::optional<std::string>* first = &text(f.first2, i);
    if (!*first) first = &text(f.first, i);
    const std::optional<std::string>* last = &text(f.last2, i);
    if (!*last) last = &text(f.last, i);
    if (*first && *last) {
      name(i, fmt::format("{} {}", **first, **last));
    } else if (*first) {
      name(i, **first);
    } else if (*last) {
      name(i, **last);
    }
  }
}

void add_players(Build& build, const ArraySnapshot& humans, std::vector<PlayerRow>& out) {
  const ListFields& fields = build.fields;
  std::vector<PlayerRow> rows;
  for (std::uint64_t first = 0; first < humans.count; first += kChunk) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, humans.count - first));
    const std::vector<std::uint64_t> elements = read_elements(build.process(), humans.begin, first, n);
    rows.clear();
    for (std::size_t k = 0; k < n; ++k) {
      if (!accepted_record(elements[k])) continue;
      PlayerRow& row = rows.emplace_back();
      row.address = elements[k];
      row.index = first + k;
    }
    keep_only(rows, read_player_images(build, rows));
    name_players(build, rows);
    for (PlayerRow& row : rows) {
      const ByteView image(row.image);
      row.uid = image_value<std::uint32_t>(image, fields.p_uid);
      row.ca = image_byte(image, fields.p_ca);
      row.pa = image_byte(image, fields.p_pa);
      row.birth_year = image_year(image, fields.p_dob);
      const std::uint64_t visited = row.index + 1;
      out.push_back(std::move(row));
      build.row_added(visited);
    }
  }
}

// --- Staff -------------------------------------------------------------------------------------

// The staff records of the candidates in their plain layout, with the human-manager block each
// was read with; false for those that do not read.
std::vector<std::uint8_t> read_staff_images(const Build& build, std::vector<StaffRow>& rows) {
  const fields::ReleaseSchema& schema = build.schema;
  const std::uint64_t size = schema.staff_record_size;
  std::vector<std::uint8_t> ok(rows.size(), 0);

  ReadBatch batch;
  for (StaffRow& row : rows) {
    row.image.resize(static_cast<std::size_t>(size));
    batch.add(row.address, row.image);
  }
  batch.run(build.process());

  const std::uint64_t rva = build.game.build.addresses.human_manager_vtable_rva;
  const auto marker = rva == 0 ? std::nullopt : person::checked_add(build.game.module_base, rva);
  const std::uint64_t block = schema.human_manager_block_size;
  std::vector<std::size_t> managers;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!batch.ok(i)) continue;
    const StaffRow& row = rows[i];
    // The class word is the record's first word, already read.
    const bool manager = marker && person::is_plausible_span(row.address, 8) &&
                         row.image.size() >= 8 &&
                         load_le_unchecked<std::uint64_t>(row.image.data()) == *marker;
    if (manager && block != 0) {
      managers.push_back(i);
    } else {
      ok[i] = 1;
    }
  }
  if (managers.empty()) return ok;

  // Human managers: read again with their block, the moved fields copied back to their plain
  // places, as read_staff_image does.
  const auto total = person::checked_add(size, block);
  if (!total) return ok;
  std::vector<Bytes> whole(managers.size());
  batch.clear();
  for (std::size_t m = 0; m < managers.size(); ++m) {
    whole[m].resize(static_cast<std::size_t>(*total));
    batch.add(rows[managers[m]].address, whole[m]);
  }
  batch.run(build.process());
  for (std::size_t m = 0; m < managers.size(); ++m) {
    if (!batch.ok(m)) continue;
    Bytes& bytes = whole[m];
    for (const fields::MovedField& field : schema.human_manager_fields) {
      if (field.offset > size || field.size > size - field.offset) continue;
      const auto from = static_cast<std::ptrdiff_t>(field.offset + block);
      std::copy(bytes.begin() + from, bytes.begin() + from + static_cast<std::ptrdiff_t>(field.size),
                bytes.begin() + static_cast<std::ptrdiff_t>(field.offset));
    }
    bytes.resize(static_cast<std::size_t>(size));
    StaffRow& row = rows[managers[m]];
    row.image = std::move(bytes);
    row.human_manager_block = block;
    ok[managers[m]] = 1;
  }
  return ok;
}

// staff_display_name for every row, one level of the name rule at a time.
void name_staff(Build& build, std::vector<StaffRow>& rows) {
  const ImagePointer common(build.schema, "s_name_common_sub");
  const ImagePointer first(build.schema, "s_name_first_sub");
  const ImagePointer last(build.schema, "s_name_last_sub");
  const ImagePointer full(build.schema, "s_name");
  std::vector<std::uint8_t> named(rows.size(), 0);
  std::vector<std::size_t> left;
  std::vector<std::uint64_t> wanted;
  const auto text = [&](const ImagePointer& p, std::size_t i) -> const std::optional<std::string>& {
    return build.names.text(p.in(rows[i].image));
  };
  const auto name = [&](std::size_t i, std::string value) {
    rows[i].name = std::move(value);
    named[i] = 1;
  };
  const auto still_left = [&] {
    std::erase_if(left, [&](std::size_t i) { return named[i] != 0; });
  };

  for (std::size_t i = 0; i < rows.size(); ++i) {
    left.push_back(i);
    wanted.push_back(common.in(rows[i].image));
  }
  build.names.fetch(build.process(), wanted);
  for (const std::size_t i : left) {
    if (const auto& t = text(common, i)) name(i, *t);
  }
  still_left();

  wanted.clear();
  for (const std::size_t i : left) {
    wanted.push_back(first.in(rows[i].image));
    wanted.push_back(last.in(rows[i].image));
  }
  build.names.fetch(build.process(), wanted);
  for (const std::size_t i : left) {
    const auto& f = text(first, i);
    const auto& l = text(last, i);
    if (f && l) name(i, fmt::format("{} {}", *f, *l));
  }
  still_left();

  wanted.clear();
  for (const std::size_t i : left) wanted.push_back(full.in(rows[i].image));
  const auto strings = read_game_strings(build.process(), wanted);
  for (std::size_t k = 0; k < left.size(); ++k) {
    if (strings[k]) name(left[k], person::short_display_name(*strings[k]));
  }
  still_left();

  for (const std::size_t i : left) {
    if (const auto& f = text(first, i)) {
      name(i, *f);
    } else if (const auto& l = text(last, i)) {
      name(i, *l);
    }
  }
}

// The role-rating records of the rows, all 0 where they do not read.
void read_role_levels(const Build& build, std::vector<StaffRow>& rows) {
  const std::optional<std::uint64_t> offset = build.fields.s_role_ptr;
  if (!offset) return;
  ReadBatch batch;
  for (StaffRow& row : rows) {
    const ByteView image(row.image);
    if (*offset > image.size() || image.size() - *offset < 8) continue;
    row.role_ptr = image_value<std::uint64_t>(image, *offset);
    if (person::is_plausible_address(row.role_ptr)) batch.add(row.role_ptr, row.role_levels);
  }
  // A piece that does not read whole is zeroed by the scatter read.
  batch.run(build.process());
}

void add_staff(Build& build, const ArraySnapshot& staff, std::uint64_t visited_before,
               std::vector<StaffRow>& out) {
  const ListFields& fields = build.fields;
  std::vector<StaffRow> rows;
  for (std::uint64_t first = 0; first < staff.count; first += kChunk) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, staff.count - first));
    const std::vector<std::uint64_t> elements = read_elements(build.process(), staff.begin, first, n);
    rows.clear();
    for (std::size_t k = 0; k < n; ++k) {
      if (!accepted_record(elements[k])) continue;
      StaffRow& row = rows.emplace_back();
      row.address = elements[k];
      row.index = first + k;
    }
    std::vector<std::uint8_t> keep = read_staff_images(build, rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (keep[i] == 0) continue;
      StaffRow& row = rows[i];
      const ByteView image(row.image);
      row.uid = image_value<std::uint32_t>(image, fields.s_id);
      row.ca = image_byte(image, fields.s_ca);
      row.pa = image_byte(image, fields.s_pa);
      row.birth_year = image_year(image, fields.s_dob);
      // A human-manager object without a real birth date is the game's placeholder, not a person.
      if (row.human_manager_block != 0 && (row.birth_year == 0 || row.birth_year == 1900)) {
        keep[i] = 0;
      }
    }
    keep_only(rows, keep);
    name_staff(build, rows);
    read_role_levels(build, rows);
    for (StaffRow& row : rows) {
      const std::uint64_t visited = visited_before + row.index + 1;
      out.push_back(std::move(row));
      build.row_added(visited);
    }
  }
}

// --- Clubs -------------------------------------------------------------------------------------

// 32-bit words at each address (none where read_u32 would fail).
std::vector<std::optional<std::uint32_t>> read_u32s(const process::ProcessHandle& process,
                                                    std::span<const std::optional<std::uint64_t>> at) {
  std::vector<std::optional<std::uint32_t>> values(at.size());
  Bytes buffer(at.size() * 4);
  ReadBatch batch;
  std::vector<std::size_t> asked;
  for (std::size_t i = 0; i < at.size(); ++i) {
    if (!at[i]) continue;
    batch.add(*at[i], std::span(buffer).subspan(i * 4, 4));
    asked.push_back(i);
  }
  batch.run(process);
  for (std::size_t k = 0; k < asked.size(); ++k) {
    if (batch.ok(k)) values[asked[k]] = load_le_unchecked<std::uint32_t>(buffer.data() + asked[k] * 4);
  }
  return values;
}

// read_game_u32_by_key (club, "c_transfer_budget") for every club.
std::vector<std::optional<std::uint32_t>> read_transfer_budgets(const Build& build,
                                                                std::span<const ClubRow> clubs) {
  const fields::FieldDef* def = fields::find_field(build.schema, "c_transfer_budget");
  if (def == nullptr || def->location == fields::FieldLocation::Absent) {
    return std::vector<std::optional<std::uint32_t>>(clubs.size());
  }
  std::vector<std::optional<std::uint64_t>> bases(clubs.size());
  if (def->location == fields::FieldLocation::Own) {
    for (std::size_t i = 0; i < clubs.size(); ++i) bases[i] = clubs[i].address;
  } else {
    const auto chain = relation_chain(build.schema.club_relations, def->relation);
    std::vector<ChainStart> starts(clubs.size());
    for (std::size_t i = 0; i < clubs.size(); ++i) {
      starts[i].record = clubs[i].address;
      starts[i].root_offset = chain.empty() ? 0 : chain.front()->pointer_offset;
    }
    bases = resolve_chains(build.process(), chain, starts);
    // A reduced finance object has none of the finance fields.
    const std::uint64_t finance_class = build.game.build.addresses.full_finance_vtable_rva;
    if (def->relation == "finance" && finance_class != 0) {
      const auto expected = person::checked_add(build.game.module_base, finance_class);
      std::vector<std::uint64_t> objects;
      std::vector<std::size_t> asked;
      for (std::size_t i = 0; i < bases.size(); ++i) {
        if (!bases[i]) continue;
        objects.push_back(*bases[i]);
        asked.push_back(i);
      }
      const auto classes = read_words(build.process(), objects);
      for (std::size_t k = 0; k < asked.size(); ++k) {
        if (!expected || !classes[k] || *classes[k] != *expected) bases[asked[k]].reset();
      }
    }
  }
  for (auto& base : bases) {
    if (base) base = person::checked_add(*base, def->offset);
  }
  return read_u32s(build.process(), bases);
}

void add_clubs(Build& build, const ArraySnapshot& clubs, std::uint64_t visited_before,
               std::vector<ClubRow>& out) {
  const ListFields& fields = build.fields;
  std::vector<ClubRow> rows;
  for (std::uint64_t first = 0; first < clubs.count; first += kChunk) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, clubs.count - first));
    const std::vector<std::uint64_t> elements = read_elements(build.process(), clubs.begin, first, n);
    rows.clear();
    for (std::size_t k = 0; k < n; ++k) {
      if (!accepted_record(elements[k])) continue;
      ClubRow& row = rows.emplace_back();
      row.address = elements[k];
      row.index = first + k;
    }

    // The values and the two name pointers of every club in one batch, then the two strings.
    constexpr std::size_t kWords = 24;  // uid 4, gender 1 (padded), name 8, full name 8
    Bytes words(rows.size() * kWords);
    ReadBatch batch;
    struct Pieces {
      std::size_t uid, gender, name, full;
    };
    std::vector<Pieces> pieces(rows.size());
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::uint64_t p = rows[i].address;
      const std::span<std::uint8_t> slot = std::span(words).subspan(i * kWords, kWords);
      pieces[i].uid = batch.add(p + fields.c_uid, slot.subspan(0, 4));
      pieces[i].gender = fields.c_gender ? batch.add(p + *fields.c_gender, slot.subspan(4, 1)) : kNone;
      pieces[i].name = batch.add(p + fields.c_name, slot.subspan(8, 8));
      pieces[i].full = batch.add(p + fields.c_full_name, slot.subspan(16, 8));
    }
    batch.run(build.process());
    std::vector<std::uint64_t> strings(rows.size() * 2, 0);  // name, full name; 0 fails
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::uint8_t* slot = words.data() + i * kWords;
      // A failed piece is zeroed, which is the 0 a failed read counts as.
      rows[i].uid = load_le_unchecked<std::uint32_t>(slot);
      rows[i].gender = pieces[i].gender != kNone ? slot[4] : 0;
      strings[2 * i] = load_le_unchecked<std::uint64_t>(slot + 8);
      strings[2 * i + 1] = load_le_unchecked<std::uint64_t>(slot + 16);
    }
    const auto texts = read_game_strings(build.process(), strings);
    std::vector<std::uint8_t> keep(rows.size(), 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto& name = texts[2 * i];
      std::string full = texts[2 * i + 1].value_or(std::string());
      rows[i].name = name && !name->empty() ? *name : full;
      rows[i].full_name = std::move(full);
      keep[i] = rows[i].name.empty() ? 0 : 1;
    }
    keep_only(rows, keep);

    const auto budgets = read_transfer_budgets(build, rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      rows[i].transfer_budget = budgets[i];
      const std::uint64_t visited = visited_before + rows[i].index + 1;
      out.push_back(std::move(rows[i]));
      build.row_added(visited);
    }
  }
}

// --- Club links --------------------------------------------------------------------------------

bool is_fm27_steam(const process::GameBuild& build) {
  const process::RecordedBuild* steam = process::recorded_build_named("FM27_STEAM");
  return steam != nullptr && build == process::game_build_of(*steam);
}

// The pointer at plain offset `offset` of a player's record as the game object holds it, when the
// image already has its bytes: the image is the object with the player-coach block cut out.
std::optional<std::uint64_t> image_word(const fields::ReleaseSchema& schema, const PlayerRow& row,
                                        std::uint64_t offset) {
  const ByteView image(row.image);
  if (offset > image.size() || image.size() - offset < 8) return std::nullopt;
  const std::uint64_t insert = schema.player_coach_insert_offset;
  if (row.player_coach_extra != 0 && offset < insert && insert - offset < 8) {
    return std::nullopt;  // the word runs into the block, which the image lacks
  }
  return image_value<std::uint64_t>(image, offset);
}

void link_clubs(const Build& build, std::vector<PlayerRow>& players,
                const std::vector<ClubRow>& clubs) {
  const process::GameBuild& game_build = build.game.build;
  const process::RecordedBuild& recorded = *game_build.recorded;
  if (recorded.game == process::GameRelease::Fm27 &&
      (game_build.store == process::Storefront::GamePass ||
       recorded.store == process::Storefront::GamePass)) {
    return;
  }
  std::unordered_map<std::uint64_t, std::uint32_t> uid_of;
  uid_of.reserve(clubs.size());
  for (const ClubRow& club : clubs) uid_of.insert_or_assign(club.address, club.uid);

  const auto link = [&](std::string_view relation, std::optional<std::uint32_t> PlayerRow::*field) {
    const auto chain = relation_chain(build.schema.player_relations, relation);
    if (chain.empty()) return;
    const std::uint64_t root = chain.front()->pointer_offset;
    std::vector<ChainStart> starts(players.size());
    for (std::size_t i = 0; i < players.size(); ++i) {
      const PlayerRow& row = players[i];
      starts[i].record = row.address;
      starts[i].root_offset = person::translate_player_offset(build.schema, root, row.player_coach_extra);
      starts[i].root_word = image_word(build.schema, row, root);
    }
    const auto clubs_reached = resolve_chains(build.process(), chain, starts);
    for (std::size_t i = 0; i < players.size(); ++i) {
      if (!clubs_reached[i]) continue;
      const auto found = uid_of.find(*clubs_reached[i]);
      if (found != uid_of.end()) players[i].*field = found->second;
    }
  };
  if (is_fm27_steam(game_build)) link("owning_club", &PlayerRow::owning_club_uid);
  link("club", &PlayerRow::club_uid);
}

// --- The save under the build -------------------------------------------------------------------

// The first pointers of the clubs array, read as the save gate's probe reads them; none when the
// array is empty or it or its pointers cannot be read.
std::optional<std::vector<std::uint64_t>> club_sample(const process::AttachedGame& game) {
  const process::ModuleAddresses& map = game.build.addresses;
  const auto array = process::read_pointer_array(game, map.rva_clubs_data, map.rva_clubs_end);
  if (!array || array->count == 0 || !person::is_plausible_address(array->begin)) {
    return std::nullopt;
  }
  const std::uint64_t n = std::min(array->count, kClubSample);
  auto bytes = process::read_memory(game.process, array->begin, n * 8);
  if (!bytes) return std::nullopt;
  std::vector<std::uint64_t> sample(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < sample.size(); ++i) {
    sample[i] = load_le_unchecked<std::uint64_t>(bytes->data() + 8 * i);
  }
  return sample;
}

Result<SharedSearchLists> build_lists(const process::AttachedGame& game, const SaveArrays& arrays,
                                      const ProgressSink& progress) {
  const fields::ReleaseSchema* schema = person::schema_of(game);
  if (schema == nullptr) return fail("no release schema for the attached game");
  auto fields = look_up_fields(*schema);
  if (!fields) return fail(std::move(fields.error()));

  // Unreadable elements are skipped one by one, so a save that goes away under the build would
  // leave lists that look complete but are not: the save is compared before and after, by the
  // first club pointers as the save gate tells saves apart.
  const auto sample_before = club_sample(game);
  if (!sample_before) return fail(std::string(kSaveGone));

  Build build{game, *schema, *fields, progress, 0, {}};
  build.total = arrays.humans.count + arrays.staff.count + arrays.clubs.count;
  auto lists = std::make_shared<SearchLists>();
  lists->players.reserve(static_cast<std::size_t>(arrays.humans.count));
  lists->staff.reserve(static_cast<std::size_t>(arrays.staff.count));
  lists->clubs.reserve(static_cast<std::size_t>(arrays.clubs.count));

  auto T = [t = std::chrono::steady_clock::now()]() mutable { auto n = std::chrono::steady_clock::now(); double d = std::chrono::duration<double>(n - t).count()*1000; t = n; return d; };
  T();
  add_players(build, arrays.humans, lists->players);
  double a = T();
  add_staff(build, arrays.staff, arrays.humans.count, lists->staff);
  double b = T();
  build.names.clear();
  add_clubs(build, arrays.clubs, arrays.humans.count + arrays.staff.count, lists->clubs);
  double c = T();
  link_clubs(build, lists->players, lists->clubs);
  double d = T();
  std::fprintf(stderr, "players %.0f staff %.0f clubs %.0f links %.0f\n", a, b, c, d);

  lists->club_names.reserve(lists->clubs.size());
  for (const ClubRow& club : lists->clubs) lists->club_names.insert_or_assign(club.uid, club.name);
  lists->managed_clubs = build_managed_clubs(game, lists->clubs);

  if (club_sample(game) != sample_before) return fail(std::string(kSaveGone));
  return SharedSearchLists(std::move(lists));
}

}  // namespace

Result<SharedSearchLists> build_search_lists(const process::AttachedGame& game,
                                             const SaveArrays& arrays,
                                             const ProgressSink& progress) {
  // Counts come from game memory: a list too large to hold is an error, not the end of the editor.
  try {
    return build_lists(game, arrays, progress);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return fail(fmt::format("cannot allocate the search lists for {} humans, {} staff and {} clubs",
                          arrays.humans.count, arrays.staff.count, arrays.clubs.count));
}

}  // namespace velquor::search_lists
