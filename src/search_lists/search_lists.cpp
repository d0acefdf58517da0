#include "search_lists/search_lists.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "fields/schema.hpp"
#include "person/display_name.hpp"
#include "person/game_structures.hpp"
#include "game_identity/builds.hpp"
#include "process/memory.hpp"
#include "process/readers.hpp"
#include "search_lists/batch_reads.hpp"
#include "search_lists/flat_index.hpp"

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

// A relation chain from the player record to a club, and the row field it fills.
struct LinkChain {
  std::vector<const fields::RelationDef*> chain;
  std::optional<std::uint32_t> PlayerRow::*field = nullptr;
};

bool is_fm27_steam(const game_identity::GameBuild& build) {
  const game_identity::RecordedBuild* steam = game_identity::recorded_build_named("FM27_STEAM");
  return steam != nullptr && build == game_identity::game_build_of(*steam);
}

// The club links of the attached build: none on FM27 Game Pass; the owning club only on
// FM27_STEAM.
std::vector<LinkChain> link_chains(const game_identity::GameBuild& game_build,
                                   const fields::ReleaseSchema& schema) {
  const game_identity::RecordedBuild& recorded = *game_build.recorded;
  if (recorded.game == game_identity::GameRelease::Fm27 &&
      (game_build.store == game_identity::Storefront::GamePass ||
       recorded.store == game_identity::Storefront::GamePass)) {
    return {};
  }
  std::vector<LinkChain> links;
  const auto add = [&](std::string_view relation, std::optional<std::uint32_t> PlayerRow::*field) {
    auto chain = relation_chain(schema.player_relations, relation);
    if (!chain.empty()) links.push_back(LinkChain{std::move(chain), field});
  };
  if (is_fm27_steam(game_build)) add("owning_club", &PlayerRow::owning_club_uid);
  add("club", &PlayerRow::club_uid);
  return links;
}

// What every phase of the build shares.
struct Build {
  const game_identity::AttachedGame& game;
  const fields::ReleaseSchema& schema;
  const ListFields& fields;
  const ProgressSink& progress;
  std::stop_token stop;
  std::uint64_t total = 0;
  NameTexts names;
  // The club links of the build and, per row of the players list, each link's second word where
  // it lay in the bytes read past the record (see read_player_images; 0: read it then).
  std::vector<LinkChain> links;
  std::vector<std::vector<std::uint64_t>> second_words;
  Bytes scratch;  // a chunk's records as read, reused from chunk to chunk

  // Checked between chunks, so that a worker asked to stop is not held by a long build.
  bool stopped() const { return stop.stop_requested(); }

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

// The rows of elements [first, first + n) of an entity array whose elements can be records, with
// their addresses and array indexes; the rest of each row is still to be read.
template <class Row>
void start_chunk_rows(const process::ProcessHandle& process, std::uint64_t begin,
                      std::uint64_t first, std::size_t n, std::vector<Row>& rows) {
  const std::vector<std::uint64_t> elements = read_elements(process, begin, first, n);
  rows.clear();
  for (std::size_t k = 0; k < n; ++k) {
    if (!accepted_record(elements[k])) continue;
    Row& row = rows.emplace_back();
    row.address = elements[k];
    row.index = first + k;
  }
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

// Bytes read past each player record with it: where a link's object (a contract) lies right
// after the record, its word then costs no read of its own.
constexpr std::uint64_t kPlayerTail = 32;

// The player records of the candidates, in their plain layout; false for those that do not read.
// `seconds` gets, for each row and link, the link's second word where it lay in the bytes read
// past the record (0 elsewhere).
std::vector<std::uint8_t> read_player_images(Build& build, std::vector<PlayerRow>& rows,
                                             std::vector<std::uint64_t>& seconds) {
  const fields::ReleaseSchema& schema = build.schema;
  const std::uint64_t size = schema.player_record_size;
  const std::uint64_t stride = size + kPlayerTail;
  std::vector<std::uint8_t> ok(rows.size(), 0);
  const std::size_t link_count = build.links.size();
  seconds.assign(rows.size() * link_count, 0);
  if (build.scratch.size() < rows.size() * stride) {
    build.scratch.resize(static_cast<std::size_t>(rows.size() * stride));
  }
  const auto slot_of = [&](std::size_t i) {
    return build.scratch.data() + static_cast<std::size_t>(i * stride);
  };

  // Each record with the bytes past it; where those do not read, the record alone.
  ReadBatch batch;
  std::vector<std::size_t> asked;
  std::vector<std::uint8_t> with_tail;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A player-coach object only reads further, so a record whose plain size does not fit is
    // skipped whatever its class.
    if (!plausible_span(rows[i].address, size)) continue;
    const bool tail = plausible_span(rows[i].address, stride);
    batch.add(rows[i].address,
              std::span(slot_of(i), static_cast<std::size_t>(tail ? stride : size)));
    asked.push_back(i);
    with_tail.push_back(tail ? 1 : 0);
  }
  batch.run(build.process());
  std::vector<std::uint8_t> got(asked.size(), 0);
  ReadBatch again;
  std::vector<std::size_t> again_of;
  for (std::size_t k = 0; k < asked.size(); ++k) {
    if (batch.ok(k)) {
      got[k] = 1;
    } else if (with_tail[k] != 0) {
      with_tail[k] = 0;
      again.add(rows[asked[k]].address,
                std::span(slot_of(asked[k]), static_cast<std::size_t>(size)));
      again_of.push_back(k);
    }
  }
  again.run(build.process());
  for (std::size_t a = 0; a < again_of.size(); ++a) got[again_of[a]] = again.ok(a) ? 1 : 0;

  const std::uint64_t rva = build.game.build.addresses.player_coach_vtable_rva;
  const auto marker = rva == 0 ? std::nullopt : add_checked(build.game.module_base, rva);
  std::vector<std::size_t> coaches;
  for (std::size_t k = 0; k < asked.size(); ++k) {
    if (got[k] == 0) continue;
    const std::size_t i = asked[k];
    PlayerRow& row = rows[i];
    const std::uint8_t* bytes = slot_of(i);
    row.image.assign(bytes, bytes + size);
    const bool coach = marker && plausible(row.address) &&
                       row.address <= person::kLastWordAddress && row.image.size() >= 8 &&
                       load_le_unchecked<std::uint64_t>(row.image.data()) == *marker;
    if (coach && schema.player_coach_insert_size != 0) {
      coaches.push_back(i);
      continue;
    }
    ok[i] = 1;
    if (with_tail[k] == 0) continue;
    // The record is the object here (no player-coach block): a link's first pointer is the
    // image's word, and its second word is taken from the bytes read when they hold it whole.
    for (std::size_t l = 0; l < link_count; ++l) {
      const std::vector<const fields::RelationDef*>& chain = build.links[l].chain;
      const std::uint64_t root = chain.front()->pointer_offset;
      if (chain.size() < 2 || root > size || size - root < 8) continue;
      const auto first = load_le_unchecked<std::uint64_t>(bytes + root);
      const auto second = add_checked(first, chain[1]->pointer_offset);
      if (!plausible(first) || !second || *second < row.address ||
          *second - row.address > stride - 8) {
        continue;
      }
      seconds[i * link_count + l] =
          load_le_unchecked<std::uint64_t>(bytes + static_cast<std::size_t>(*second - row.address));
    }
  }
  if (coaches.empty()) return ok;

  // Player-coach objects: read again with their block, which is then cut out.
  const std::uint64_t extra = schema.player_coach_insert_size;
  const auto total = add_checked(size, extra);
  std::vector<Bytes> whole(coaches.size());
  batch.clear();
  std::vector<std::size_t> read;
  for (std::size_t c = 0; c < coaches.size(); ++c) {
    if (!total || !plausible_span(rows[coaches[c]].address, *total)) continue;
    whole[c].resize(static_cast<std::size_t>(*total));
    batch.add(rows[coaches[c]].address, whole[c]);
    read.push_back(c);
  }
  batch.run(build.process());
  const std::uint64_t f = schema.player_coach_insert_offset;
  const auto block_end = add_checked(f, extra);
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

// "{first} {last}".
std::string joined(const std::string& first, const std::string& last) {
  std::string out;
  out.reserve(first.size() + 1 + last.size());
  out.append(first).append(1, ' ').append(last);
  return out;
}

// The texts of some name fields of the rows still to be named, fetched together: field f of the
// k-th row left is at k x fields + f.
class NameLevel {
 public:
  NameLevel(NameTexts& names, const process::ProcessHandle& process,
            std::span<const std::uint64_t> records, std::size_t width)
      : names_(names), width_(width), at_(names.fetch(process, records)) {}
  const std::optional<std::string>& text(std::size_t k, std::size_t field) const {
    return names_.text_at(at_[k * width_ + field]);
  }

 private:
  NameTexts& names_;
  std::size_t width_;
  std::vector<std::uint32_t> at_;
};

template <class Row>
NameLevel name_level(Build& build, const std::vector<Row>& rows, std::span<const std::size_t> left,
                     std::initializer_list<const ImagePointer*> fields) {
  std::vector<std::uint64_t> wanted;
  wanted.reserve(left.size() * fields.size());
  for (const std::size_t i : left) {
    for (const ImagePointer* p : fields) wanted.push_back(p->in(rows[i].image));
  }
  return NameLevel(build.names, build.process(), wanted, fields.size());
}

// The rows of `left` not named yet, in order.
std::vector<std::size_t> unnamed(const std::vector<std::size_t>& left,
                                 const std::vector<std::uint8_t>& named) {
  std::vector<std::size_t> out;
  for (const std::size_t i : left) {
    if (named[i] == 0) out.push_back(i);
  }
  return out;
}

// read_player_names for every row, one level of the name rule at a time.
void name_players(Build& build, std::vector<PlayerRow>& rows) {
  const PlayerNameFields f(build.schema);
  std::vector<std::uint8_t> named(rows.size(), 0);
  const auto name = [&](std::size_t i, std::string value) {
    rows[i].name = std::move(value);
    named[i] = 1;
  };

  std::vector<std::size_t> left(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) left[i] = i;
  {
    const NameLevel common = name_level(build, rows, left, {&f.common});
    for (std::size_t k = 0; k < left.size(); ++k) {
      if (const auto& text = common.text(k, 0)) name(left[k], *text);
    }
  }
  left = unnamed(left, named);
  // Kept for the last step, which falls back on them.
  const NameLevel first_last = name_level(build, rows, left, {&f.first, &f.last});
  std::vector<std::size_t> slot(rows.size(), 0);  // a row's place in first_last
  for (std::size_t k = 0; k < left.size(); ++k) {
    slot[left[k]] = k;
    const auto& first = first_last.text(k, 0);
    const auto& last = first_last.text(k, 1);
    if (first && last) name(left[k], joined(*first, *last));
  }
  left = unnamed(left, named);

  // The full-name strings, then the second one where it is a plausible pointer.
  for (const ImagePointer* full : {&f.full, &f.full2}) {
    std::vector<std::uint64_t> wanted;
    std::vector<std::size_t> asked;
    for (const std::size_t i : left) {
      const std::uint64_t pointer = full->in(rows[i].image);
      if (full == &f.full2 && !plausible(pointer)) continue;
      wanted.push_back(pointer);
      asked.push_back(i);
    }
    const auto strings = read_game_strings(build.process(), wanted);
    for (std::size_t k = 0; k < asked.size(); ++k) {
      if (strings[k]) name(asked[k], person::short_display_name(*strings[k]));
    }
    left = unnamed(left, named);
  }

  const NameLevel second = name_level(build, rows, left, {&f.first2, &f.last2});
  for (std::size_t k = 0; k < left.size(); ++k) {
    const std::size_t i = left[k];
    const std::optional<std::string>* first = &second.text(k, 0);
    if (!*first) first = &first_last.text(slot[i], 0);
    const std::optional<std::string>* last = &second.text(k, 1);
    if (!*last) last = &first_last.text(slot[i], 1);
    if (*first && *last) {
      name(i, joined(**first, **last));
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
  std::vector<std::uint64_t> seconds;
  build.second_words.assign(build.links.size(), {});
  for (std::uint64_t first = 0; first < humans.count; first += kChunk) {
    if (build.stopped()) return;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, humans.count - first));
    start_chunk_rows(build.process(), humans.begin, first, n, rows);
    const std::vector<std::uint8_t> keep = read_player_images(build, rows, seconds);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (keep[i] == 0) continue;
      for (std::size_t l = 0; l < build.links.size(); ++l) {
        build.second_words[l].push_back(seconds[i * build.links.size() + l]);
      }
    }
    keep_only(rows, keep);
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
std::vector<std::uint8_t> read_staff_images(Build& build, std::vector<StaffRow>& rows) {
  const fields::ReleaseSchema& schema = build.schema;
  const std::uint64_t size = schema.staff_record_size;
  std::vector<std::uint8_t> ok(rows.size(), 0);
  if (build.scratch.size() < rows.size() * size) {
    build.scratch.resize(static_cast<std::size_t>(rows.size() * size));
  }

  // Read into the reused buffer, then copied out: an image is not zeroed only to be overwritten.
  ReadBatch batch;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    batch.add(rows[i].address, std::span(build.scratch).subspan(static_cast<std::size_t>(i * size),
                                                                static_cast<std::size_t>(size)));
  }
  batch.run(build.process());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::uint8_t* bytes = build.scratch.data() + static_cast<std::size_t>(i * size);
    if (batch.ok(i)) rows[i].image.assign(bytes, bytes + size);
  }

  const std::uint64_t rva = build.game.build.addresses.human_manager_vtable_rva;
  const auto marker = rva == 0 ? std::nullopt : add_checked(build.game.module_base, rva);
  const std::uint64_t block = schema.human_manager_block_size;
  std::vector<std::size_t> managers;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!batch.ok(i)) continue;
    const StaffRow& row = rows[i];
    // The class word is the record's first word, already read.
    const bool manager = marker && plausible_span(row.address, 8) &&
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
  const auto total = add_checked(size, block);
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
  const auto name = [&](std::size_t i, std::string value) {
    rows[i].name = std::move(value);
    named[i] = 1;
  };

  std::vector<std::size_t> left(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) left[i] = i;
  {
    const NameLevel level = name_level(build, rows, left, {&common});
    for (std::size_t k = 0; k < left.size(); ++k) {
      if (const auto& text = level.text(k, 0)) name(left[k], *text);
    }
  }
  left = unnamed(left, named);
  const NameLevel first_last = name_level(build, rows, left, {&first, &last});
  std::vector<std::size_t> slot(rows.size(), 0);
  for (std::size_t k = 0; k < left.size(); ++k) {
    slot[left[k]] = k;
    const auto& f = first_last.text(k, 0);
    const auto& l = first_last.text(k, 1);
    if (f && l) name(left[k], joined(*f, *l));
  }
  left = unnamed(left, named);

  std::vector<std::uint64_t> wanted;
  for (const std::size_t i : left) wanted.push_back(full.in(rows[i].image));
  const auto strings = read_game_strings(build.process(), wanted);
  for (std::size_t k = 0; k < left.size(); ++k) {
    if (strings[k]) name(left[k], person::short_display_name(*strings[k]));
  }
  left = unnamed(left, named);

  for (const std::size_t i : left) {
    if (const auto& f = first_last.text(slot[i], 0)) {
      name(i, *f);
    } else if (const auto& l = first_last.text(slot[i], 1)) {
      name(i, *l);
    }
  }
}

// The role-rating records of the rows, all 0 where they do not read; records that lie close
// together are read with one piece.
void read_role_levels(const Build& build, std::vector<StaffRow>& rows) {
  const std::optional<std::uint64_t> offset = build.fields.s_role_ptr;
  if (!offset) return;
  std::vector<process::ReadPiece> pieces;
  pieces.reserve(rows.size());
  for (StaffRow& row : rows) {
    const ByteView image(row.image);
    if (*offset > image.size() || image.size() - *offset < 8) continue;
    row.role_ptr = image_value<std::uint64_t>(image, *offset);
    if (plausible(row.role_ptr)) pieces.push_back({row.role_ptr, row.role_levels});
  }
  // A piece that does not read whole is zeroed.
  read_close_pieces(build.process(), pieces);
}

void add_staff(Build& build, const ArraySnapshot& staff, std::uint64_t visited_before,
               std::vector<StaffRow>& out) {
  const ListFields& fields = build.fields;
  std::vector<StaffRow> rows;
  for (std::uint64_t first = 0; first < staff.count; first += kChunk) {
    if (build.stopped()) return;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, staff.count - first));
    start_chunk_rows(build.process(), staff.begin, first, n, rows);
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

// Where c_transfer_budget is read from: the club record itself, or the end of a relation chain
// whose first pointer lies in the club record.
struct BudgetPath {
  const fields::FieldDef* def = nullptr;  // none: the release has no such field
  std::vector<const fields::RelationDef*> chain;
  bool finance_class = false;  // the chain ends at a finance object whose class is checked
};

BudgetPath budget_path(const Build& build) {
  BudgetPath path;
  const fields::FieldDef* def = fields::find_field(build.schema, "c_transfer_budget");
  if (def == nullptr || def->location == fields::FieldLocation::Absent) return path;
  path.def = def;
  if (def->location == fields::FieldLocation::Relation) {
    path.chain = relation_chain(build.schema.club_relations, def->relation);
    path.finance_class =
        def->relation == "finance" && build.game.build.addresses.full_finance_vtable_rva != 0;
  }
  return path;
}

// read_game_u32_by_key (club, "c_transfer_budget") for every club. `root_words` holds, for a
// relation field, the chain's first pointer as the club's own read gave it.
std::vector<std::optional<std::uint32_t>> read_transfer_budgets(
    const Build& build, const BudgetPath& path, std::span<const ClubRow> clubs,
    std::span<const std::optional<std::uint64_t>> root_words,
    std::span<const std::optional<std::uint32_t>> own_values) {
  std::vector<std::optional<std::uint32_t>> budgets(clubs.size());
  if (path.def == nullptr) return budgets;
  if (path.def->location == fields::FieldLocation::Own) {
    std::copy(own_values.begin(), own_values.end(), budgets.begin());
    return budgets;
  }
  std::vector<ChainStart> starts(clubs.size());
  for (std::size_t i = 0; i < clubs.size(); ++i) {
    starts[i].record = clubs[i].address;
    starts[i].root_offset = path.chain.empty() ? 0 : path.chain.front()->pointer_offset;
    starts[i].root_word = root_words[i];
  }
  const auto bases = resolve_chains(build.process(), path.chain, starts);

  // The sub-record's class word (a reduced finance object has none of the finance fields) and the
  // value, read together.
  std::vector<std::uint64_t> objects;
  std::vector<std::size_t> asked;
  for (std::size_t i = 0; i < bases.size(); ++i) {
    if (!bases[i]) continue;
    objects.push_back(*bases[i]);
    asked.push_back(i);
  }
  std::vector<FieldSpec> fields{{path.def->offset, 4}};
  if (path.finance_class) fields.push_back({0, 8});
  FieldReads reads;
  reads.run(build.process(), objects, fields);
  const auto expected = add_checked(build.game.module_base,
                                            build.game.build.addresses.full_finance_vtable_rva);
  for (std::size_t k = 0; k < asked.size(); ++k) {
    if (path.finance_class) {
      const auto word = reads.value<std::uint64_t>(k, 1);
      if (!expected || !word || *word != *expected) continue;
    }
    budgets[asked[k]] = reads.value<std::uint32_t>(k, 0);
  }
  return budgets;
}

void add_clubs(Build& build, const ArraySnapshot& clubs, std::uint64_t visited_before,
               std::vector<ClubRow>& out) {
  const ListFields& f = build.fields;
  const BudgetPath budget = budget_path(build);
  // The club's own words, read together: uid, name, full name, gender, and the budget's own word
  // (its value, or the first pointer of its chain).
  std::vector<FieldSpec> fields{{f.c_uid, 4}, {f.c_name, 8}, {f.c_full_name, 8}};
  constexpr std::size_t kUid = 0, kName = 1, kFull = 2;
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  std::size_t gender = kNone;
  std::size_t budget_word = kNone;
  if (f.c_gender) {
    gender = fields.size();
    fields.push_back({*f.c_gender, 1});
  }
  if (budget.def != nullptr && budget.def->location == fields::FieldLocation::Own) {
    budget_word = fields.size();
    fields.push_back({budget.def->offset, 4});
  } else if (!budget.chain.empty()) {
    budget_word = fields.size();
    fields.push_back({budget.chain.front()->pointer_offset, 8});
  }

  std::vector<ClubRow> rows;
  std::vector<std::uint64_t> addresses;
  FieldReads reads;
  for (std::uint64_t first = 0; first < clubs.count; first += kChunk) {
    if (build.stopped()) return;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, clubs.count - first));
    start_chunk_rows(build.process(), clubs.begin, first, n, rows);
    addresses.clear();
    for (const ClubRow& row : rows) addresses.push_back(row.address);
    reads.run(build.process(), addresses, fields);

    // The two name strings; a word that did not read is a null pointer, which fails.
    std::vector<std::uint64_t> strings(rows.size() * 2, 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      rows[i].uid = reads.value<std::uint32_t>(i, kUid).value_or(0);
      if (gender != kNone) rows[i].gender = reads.value<std::uint8_t>(i, gender).value_or(0);
      strings[2 * i] = reads.value<std::uint64_t>(i, kName).value_or(0);
      strings[2 * i + 1] = reads.value<std::uint64_t>(i, kFull).value_or(0);
    }
    const auto texts = read_game_strings(build.process(), strings);
    std::vector<std::uint8_t> keep(rows.size(), 0);
    std::vector<std::optional<std::uint64_t>> root_words;
    std::vector<std::optional<std::uint32_t>> own_values;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto& name = texts[2 * i];
      std::string full = texts[2 * i + 1].value_or(std::string());
      rows[i].name = name && !name->empty() ? *name : full;
      rows[i].full_name = std::move(full);
      keep[i] = rows[i].name.empty() ? 0 : 1;
      if (keep[i] == 0) continue;
      root_words.push_back(budget_word != kNone && !budget.chain.empty()
                               ? reads.value<std::uint64_t>(i, budget_word)
                               : std::nullopt);
      own_values.push_back(budget_word != kNone && budget.chain.empty()
                               ? reads.value<std::uint32_t>(i, budget_word)
                               : std::nullopt);
    }
    keep_only(rows, keep);

    const auto budgets = read_transfer_budgets(build, budget, rows, root_words, own_values);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      rows[i].transfer_budget = budgets[i];
      const std::uint64_t visited = visited_before + rows[i].index + 1;
      out.push_back(std::move(rows[i]));
      build.row_added(visited);
    }
  }
}

// --- Club links --------------------------------------------------------------------------------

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
  if (build.links.empty()) return;
  FlatIndex uid_of(clubs.size());
  for (const ClubRow& club : clubs) uid_of.assign(club.address, club.uid);

  std::vector<ChainStart> starts(players.size());
  for (std::size_t l = 0; l < build.links.size(); ++l) {
    const LinkChain& link = build.links[l];
    const std::uint64_t root = link.chain.front()->pointer_offset;
    const std::vector<std::uint64_t>& seconds = build.second_words[l];
    for (std::size_t i = 0; i < players.size(); ++i) {
      const PlayerRow& row = players[i];
      starts[i].record = row.address;
      starts[i].root_offset = person::translate_player_offset(build.schema, root, row.player_coach_extra);
      starts[i].root_word = image_word(build.schema, row, root);
      starts[i].second_word = i < seconds.size() ? seconds[i] : 0;
    }
    const auto clubs_reached = resolve_chains(build.process(), link.chain, starts);
    for (std::size_t i = 0; i < players.size(); ++i) {
      if (!clubs_reached[i]) continue;
      if (const auto uid = uid_of.find(*clubs_reached[i])) players[i].*link.field = *uid;
    }
  }
}

// --- The save under the build -------------------------------------------------------------------

// The first pointers of the clubs array, read as the save gate's probe reads them; none when the
// array is empty or it or its pointers cannot be read.
std::optional<std::vector<std::uint64_t>> club_sample(const game_identity::AttachedGame& game) {
  const game_identity::ModuleAddresses& map = game.build.addresses;
  const auto array = process::read_pointer_array(game, map.rva_clubs_data, map.rva_clubs_end);
  if (!array || array->count == 0 || !plausible(array->begin)) {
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

Result<SharedSearchLists> build_lists(const game_identity::AttachedGame& game, const SaveArrays& arrays,
                                      const ProgressSink& progress, std::stop_token stop) {
  const fields::ReleaseSchema* schema = person::schema_of(game);
  if (schema == nullptr) return fail("no release schema for the attached game");
  auto fields = look_up_fields(*schema);
  if (!fields) return fail(std::move(fields.error()));

  // Unreadable elements are skipped one by one, so a save that goes away under the build would
  // leave lists that look complete but are not: the save is compared before and after, by the
  // first club pointers as the save gate tells saves apart.
  const auto sample_before = club_sample(game);
  if (!sample_before) return fail(std::string(kSaveGone));

  Build build{game, *schema, *fields, progress, std::move(stop), 0, {}, link_chains(game.build, *schema),
              {}, {}};
  build.total = arrays.humans.count + arrays.staff.count + arrays.clubs.count;
  auto lists = std::make_shared<SearchLists>();
  lists->players.reserve(static_cast<std::size_t>(arrays.humans.count));
  lists->staff.reserve(static_cast<std::size_t>(arrays.staff.count));
  lists->clubs.reserve(static_cast<std::size_t>(arrays.clubs.count));

  add_players(build, arrays.humans, lists->players);
  if (build.stopped()) return fail(std::string(kStopped));
  add_staff(build, arrays.staff, arrays.humans.count, lists->staff);
  if (build.stopped()) return fail(std::string(kStopped));
  build.names.clear();
  add_clubs(build, arrays.clubs, arrays.humans.count + arrays.staff.count, lists->clubs);
  if (build.stopped()) return fail(std::string(kStopped));
  link_clubs(build, lists->players, lists->clubs);

  lists->club_names.reserve(lists->clubs.size());
  for (const ClubRow& club : lists->clubs) lists->club_names.insert_or_assign(club.uid, club.name);
  lists->managed_clubs = build_managed_clubs(game, lists->clubs);

  if (club_sample(game) != sample_before) return fail(std::string(kSaveGone));
  return SharedSearchLists(std::move(lists));
}

}  // namespace

Result<SharedSearchLists> build_search_lists(const game_identity::AttachedGame& game,
                                             const SaveArrays& arrays,
                                             const ProgressSink& progress,
                                             std::stop_token stop) {
  // Counts come from game memory: a list too large to hold is an error, not the end of the editor.
  try {
    return build_lists(game, arrays, progress, std::move(stop));
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return fail(fmt::format("cannot allocate the search lists for {} humans, {} staff and {} clubs",
                          arrays.humans.count, arrays.staff.count, arrays.clubs.count));
}

}  // namespace velquor::search_lists
