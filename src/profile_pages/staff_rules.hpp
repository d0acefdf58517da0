#pragma once
// The decisions of the staff and own-manager pages: code texts, formations, the header's UID and
// age, the column count, and where the edits of a human manager's record really land.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.hpp"
#include "edit_history/pending_edit.hpp"
#include "fields/game_date.hpp"
#include "fields/details_layouts.hpp"
#include "fields/schema.hpp"
#include "staff/staff_profile.hpp"

namespace velquor::profile_pages {

enum class StaffTab : std::uint8_t { Overview = 0, Contract = 1 };

// "Visão geral", "Contrato".
std::string_view staff_tab_label(StaffTab tab);

// The tab to show: the contract tab only while the profile has a contract image.
StaffTab shown_staff_tab(StaffTab remembered, bool has_contract);

// The label of the first entry with `code`; else "{prefix} {code}", or "{prefix}{code}" when the
// prefix ends with "#".
std::string code_label(std::span<const fields::CodeLabel> table, std::uint64_t code,
                       std::string_view prefix);

// "{in} (com a bola) / {out} (sem a bola)" when both formation bytes are mapped, inside the
// record and not zero; none otherwise.
std::optional<std::string> formation_labels(const fields::ReleaseSchema& schema,
                                            const staff::StaffProfile& profile,
                                            const fields::StaffDetailsLayout& layout);

// The coaching licence text, when the field is mapped and inside the record.
std::optional<std::string> licence_text(const fields::ReleaseSchema& schema,
                                        const staff::StaffProfile& profile,
                                        const fields::StaffDetailsLayout& layout);

// "{label} ({code})" for a known job code, "código {code}" for any other.
std::string staff_job_text(std::uint8_t code);

// The s_id of the record read through its own schema (Own, 4 bytes inside), else 0.
std::uint32_t staff_header_uid(const staff::StaffProfile& profile);

// The header's age: s_dob of `schema` (Own, 4 bytes inside). With a game date the whole years
// up to it; without one, the base year minus the birth year for a plausible birth date.
std::optional<std::uint8_t> staff_header_age(const fields::ReleaseSchema& schema,
                                             ByteView record,
                                             std::optional<fields::GameDate> game_date);

// Columns for the available width: 4 from 960 points, 2 from 480, else 1.
int staff_column_count(float available_width);

// The width the own-manager page lays its columns in.
float manager_content_width(float available_width, float item_spacing);

// A human-manager object keeps some staff fields after its extra block: an edit aimed at such a
// field (by its offset from the record) moves on by the block. Ordinary staff (block 0) and
// every other edit stay as they are.
void move_human_manager_edits(const fields::ReleaseSchema& schema, std::uint64_t record_address,
                              std::uint64_t block_size,
                              std::vector<edit_history::PendingEdit>& edits);

}  // namespace velquor::profile_pages
