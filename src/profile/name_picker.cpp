/*
 * Ranks existing name entries against typed text and turns a chosen record into an eight-byte
 * write. The filter lower-cases the query once, ranks each entry through one reused buffer, then
 * sorts only as much as it needs to find enough distinct texts. The slot functions look a key up
 * in the release schema and work on the offset found there. The map from record to table position
 * is only a hint, so its positions are bounds-checked before use. Writing a slot does not consult
 * the loaded names, so the choice has to be checked before the edit is built.
 */
#include "profile/name_picker.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

#include "core/unicode.hpp"
#include "edit_history/change_description.hpp"
#include "editors/field_bytes.hpp"

namespace velquor::profile {
namespace {

// Lower-cases into `out`, reusing its storage: ASCII by table, anything else by the Unicode rule.
void lower_into(std::string& out, std::string_view text) {
  out.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A multi-byte character cannot be lowered byte by byte, so the first such byte discards the
    // partial result and the whole text is converted again.
    if (c >= 0x80) {
      out = unicode_lower(text);
      return;
    }
    out[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
}

// Compares bytes, so both arguments must already be lowered by the same rule. For the query "ana",
// "ana" gives 0, "anabela" 1 and "joana" 2.
std::optional<std::uint8_t> rank_lowered(std::string_view t, std::string_view q) {
  if (t.size() < q.size()) return std::nullopt;
  if (t.compare(0, q.size(), q) == 0) return static_cast<std::uint8_t>(t.size() == q.size() ? 0 : 1);
  // The search starts at 1 because a match at 0 has already returned.
  if (t.find(q, 1) != std::string_view::npos) return std::uint8_t{2};
  return std::nullopt;
}

// Holds a table position rather than a pointer, so that the position can settle ties; positions
// have to fit in 32 bits.
struct Match {
  std::uint8_t rank;
  std::uint32_t index;
};

}  // namespace

std::optional<std::uint8_t> name_match_rank(std::string_view text, std::string_view query) {
  std::string lowered;
  lower_into(lowered, text);
  return rank_lowered(lowered, query);
}

// The returned pointers refer into `entries`, so they last only as long as that storage stays in
// place.
std::vector<const person::NameEntry*> filter_existing_names(
    std::span<const person::NameEntry> entries, std::string_view query, std::size_t limit) {
  std::vector<const person::NameEntry*> out;
  const std::string q = unicode_lower(trim_white_space(query));
  // An empty query would count as a prefix of every text, so it has to stop here.
  if (q.empty() || limit == 0) return out;

  std::vector<Match> matches;
  std::string lowered;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    lower_into(lowered, entries[i].text);
    if (const auto rank = rank_lowered(lowered, q)) {
      matches.push_back(Match{*rank, static_cast<std::uint32_t>(i)});
    }
  }
  // A total order (the index last), so a partial sort gives what a stable sort would.
  const auto before = [&entries](const Match& a, const Match& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    const person::NameEntry& x = entries[a.index];
    const person::NameEntry& y = entries[b.index];
    if (x.used_by != y.used_by) return x.used_by > y.used_by;
    // Compares the stored text, capitals included, not the lowered form used for ranking.
    if (const int c = x.text.compare(y.text); c != 0) return c < 0;
    return a.index < b.index;
  };
  // Repeated texts can push distinct ones further down: widen the sorted head until it holds
  // `limit` distinct texts or everything.
  std::size_t head = std::min(matches.size(), limit * 2);
  for (;;) {
    std::partial_sort(matches.begin(), matches.begin() + static_cast<std::ptrdiff_t>(head),
                      matches.end(), before);
    out.clear();
    // The views point at the entries' own texts, so nothing is copied. Texts that differ only in
    // case count as distinct.
    std::unordered_set<std::string_view> seen;
    for (std::size_t i = 0; i < head && out.size() < limit; ++i) {
      const person::NameEntry& entry = entries[matches[i].index];
      if (seen.insert(entry.text).second) out.push_back(&entry);
    }
    // With no matches both sizes are 0, so the first pass returns an empty list.
    if (out.size() == limit || head == matches.size()) return out;
    head = std::min(matches.size(), head * 2);
  }
}

std::string name_slot_text(std::uint64_t value, std::span<const person::NameEntry> entries,
                           const std::unordered_map<std::uint64_t, std::size_t>& index) {
  if (value == 0) return "—";
  const auto it = index.find(value);
  if (it == index.end() || it->second >= entries.size()) return "(registro desconhecido)";
  return entries[it->second].text;
}

Result<void> check_name_choice(std::uint64_t record, const person::ExistingNames& names,
                               const std::unordered_map<std::uint64_t, std::size_t>& index) {
  // Zero is accepted before the names are looked at, so a slot can be cleared even when none are
  // loaded.
  if (record == 0) return {};
  const auto it = names ? index.find(record) : index.end();
  // The entry must still carry the same record, which catches a map built from an earlier list
  // whose position now belongs to another name.
  if (it == index.end() || it->second >= names->size() || (*names)[it->second].record != record) {
    return fail("O nome escolhido não está mais entre os registros de nomes lidos deste save; "
                "leia os nomes de novo e escolha outra vez.");
  }
  return {};
}

std::optional<std::size_t> name_slot_offset(const fields::ReleaseSchema& schema, ByteView image,
                                            std::string_view key) {
  const fields::FieldDef* def = fields::find_field(schema, key);
  if (def == nullptr || def->location == fields::FieldLocation::Absent) return std::nullopt;
  // Subtracting after the first test avoids the overflow that offset + 8 could cause. In a
  // 100-byte image offset 92 passes, while 93 leaves 7 bytes and fails.
  if (def->offset > image.size() || image.size() - def->offset < 8) return std::nullopt;
  return static_cast<std::size_t>(def->offset);
}

std::optional<edit_history::PendingEdit> name_slot_edit(const fields::ReleaseSchema& schema,
                                                        Bytes& image, std::uint64_t edit_base,
                                                        std::string_view key,
                                                        std::string_view label,
                                                        std::string_view current_text,
                                                        std::uint64_t record,
                                                        std::string_view record_text) {
  const auto slot = name_slot_offset(schema, image, key);
  if (!slot || edit_base > UINT64_MAX - *slot) return std::nullopt;
  const std::size_t at = *slot;
  const std::uint64_t old = load_le_unchecked<std::uint64_t>(image.data() + at);
  // Every refusal happens before the store, so a result of none means the image is untouched.
  if (old == record) return std::nullopt;
  store_le(image.data() + at, record);
  edit_history::PendingEdit edit;
  append_le(edit.old_bytes, old);
  append_le(edit.new_bytes, record);
  edit.text = editors::edit_text(label, current_text, record_text);
  edit.change = edit_history::describe_change_display(label, std::string(current_text),
                                                      std::string(record_text));
  edit.address = edit_base + at;
  return edit;
}

std::vector<person::NameSlot> mapped_name_slots(const fields::ReleaseSchema& schema,
                                                std::span<const person::NameSlot> wanted) {
  std::vector<person::NameSlot> out;
  if (schema.staff_details == nullptr) return out;
  for (const person::NameSlot& slot : wanted) {
    const fields::FieldDef* def = fields::find_field(schema, slot.key);
    if (def != nullptr && def->location != fields::FieldLocation::Absent) out.push_back(slot);
  }
  return out;
}

}  // namespace velquor::profile
