/*
 * Turns the frame's field edits, an applied policy or an undo into writes for the worker, and
 * folds each outcome back into the cached profiles. Changes pass through app.edit_history first;
 * the submitted writes it returns are what send_writes hands on. Later handle_write_outcome asks
 * the history which write an id belonged to, patches the local copies, sets the texts for the user
 * and requests reloads. Patching goes by game address, so a write carries no link to the profile
 * it came from, and every cached copy has to be tried.
 */
#include "shell/writes.hpp"

#include <fmt/format.h>

#include <set>
#include <unordered_map>
#include <utility>

#include "edit_history/change_description.hpp"

namespace velquor::shell {

namespace {

using edit_history::EditAction;
using edit_history::PendingEdit;
using write_tracker::MemoryWrite;

// Where `length` bytes at `address` start inside an image of `size` bytes at `base`; none unless
// the whole range lies inside (a sum that overflows lies outside).
std::optional<std::size_t> offset_inside(std::uint64_t base, std::size_t size,
                                         std::uint64_t address, std::size_t length) {
  // Tested first so that the subtraction below cannot wrap.
  if (address < base) return std::nullopt;
  const std::uint64_t offset = address - base;
  // Comparing the room left with `length` avoids computing address + length, which could overflow.
  // With base 0x1000, size 16 and address 0x100C the offset is 12 and 4 bytes are left, so length
  // 4 fits and length 5 does not.
  if (offset > size || size - offset < length) return std::nullopt;
  return static_cast<std::size_t>(offset);
}

// A range that lies partly outside is dropped whole, never clipped, and the image keeps its size.
// Callers can therefore offer every write to every image.
void copy_into(Bytes& image, std::uint64_t base, std::uint64_t address, ByteView bytes) {
  if (const auto at = offset_inside(base, image.size(), address, bytes.size())) {
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(*at));
  }
}

// A value mirrored from game memory in an entry: patched through its little-endian bytes.
template <std::size_t N>
void patch_mirror(std::array<std::uint8_t, N>& mirror, std::uint64_t base, std::uint64_t address,
                  ByteView bytes) {
  // When the range does not fit, the mirror keeps its bytes, so callers may load their values back
  // from it without asking whether anything matched.
  if (const auto at = offset_inside(base, N, address, bytes.size())) {
    std::copy(bytes.begin(), bytes.end(), mirror.begin() + static_cast<std::ptrdiff_t>(*at));
  }
}

// Offers one written range to the record image, the contract image and the values mirrored in the
// detail lists. Each has its own game address, so each is matched on its own.
void patch_player(player::PlayerProfile& p, std::uint64_t address, ByteView bytes) {
  const std::uint64_t r = p.address;
  const std::size_t length = p.record.size();
  if (p.player_coach_extra == 0) {
    copy_into(p.record, r, address, bytes);
  } else if (const fields::ReleaseSchema* schema = p.schema()) {
    // The image leaves the player-coach block out: bytes before the insert offset are in place,
    // bytes after the block sit one block earlier, bytes touching the block are nowhere.
    const std::uint64_t f = schema->player_coach_insert_offset;
    const std::uint64_t c = p.player_coach_extra;
    if (length >= f) {
      // The size passed here is the insert offset, not the image length. A write that starts
      // before the block and runs into it fails this test, and the next one too, since its start
      // lies below the offset.
      if (offset_inside(r, static_cast<std::size_t>(f), address, bytes.size())) {
        copy_into(p.record, r, address, bytes);
      } else if (address >= r && address - r >= f && address - r - f >= c) {
        // With f = 0x100 and c = 0x40, a write at r + 0x150 lands at image offset 0x100 + (0x150 -
        // 0x100 - 0x40) = 0x110. The result is already relative to the image, hence the base of 0
        // in the copy. The order of the tests above keeps each subtraction from wrapping.
        const std::uint64_t image_offset = f + (address - r - f - c);
        copy_into(p.record, 0, image_offset, bytes);
      }
    }
  }
  if (p.contract && p.contract_address) copy_into(*p.contract, *p.contract_address, address, bytes);
  for (player::InjuryEntry& e : p.injuries.entries) {
    // Both values share one mirror because light_days sits two bytes after days, so a write to
    // either one or to the pair fits. With days 10 and light_days 3 the bytes are 0A 00 03 00;
    // writing 05 00 at days_address + 2 changes only light_days, to 5.
    std::array<std::uint8_t, 4> mirror{};
    store_le(mirror.data(), e.days);
    store_le(mirror.data() + 2, e.light_days);
    patch_mirror(mirror, e.days_address, address, bytes);
    e.days = load_le_unchecked<std::uint16_t>(mirror.data());
    e.light_days = load_le_unchecked<std::uint16_t>(mirror.data() + 2);
  }
  for (player::AbsenceEntry& e : p.absences.entries) {
    // Only two bytes are mirrored here, so a longer write starting at the same address does not
    // fit and leaves the entry alone.
    std::array<std::uint8_t, 2> mirror{};
    store_le(mirror.data(), e.days);
    patch_mirror(mirror, e.days_address, address, bytes);
    e.days = load_le_unchecked<std::uint16_t>(mirror.data());
  }
  for (player::ContractBonusEntry& e : p.bonuses.entries) {
    std::array<std::uint8_t, 4> mirror{};
    store_le(mirror.data(), e.value);
    patch_mirror(mirror, e.value_address, address, bytes);
    e.value = load_le_unchecked<std::uint32_t>(mirror.data());
  }
}

// Translates the game address to the one the image would have, then patches the record. Addresses
// outside the moved fields are used unchanged.
void patch_staff(staff::StaffProfile& s, std::uint64_t address, ByteView bytes) {
  const std::uint64_t r = s.address;
  const std::uint64_t h = s.human_manager_block;
  std::uint64_t image_address = address;
  // A human manager's moved fields lie one block further in the game than in the image.
  if (h > 0 && address >= r && address - r >= h) {
    if (const fields::ReleaseSchema* schema = s.schema()) {
      // The offset the field has in the image. With h = 0x200 and a moved field at 0x50, a write
      // at r + 0x250 gives 0x50, so the copy goes to r + 0x50.
      const std::uint64_t plain = address - r - h;
      for (const fields::MovedField& field : schema->human_manager_fields) {
        if (plain >= field.offset && plain - field.offset < field.size) {
          image_address = address - h;
          break;
        }
      }
    }
  }
  copy_into(s.record, r, image_address, bytes);
  // Takes the untranslated address, because the shift concerns the record alone.
  if (s.contract && s.contract_address) copy_into(*s.contract, *s.contract_address, address, bytes);
}

// The record and its linked structures are separate images with separate addresses. A linked one
// is patched only when both its address and its bytes were loaded.
void patch_club(club::ClubProfile& c, std::uint64_t address, ByteView bytes) {
  copy_into(c.record, c.address, address, bytes);
  const auto sub = [&](std::optional<std::uint64_t>& at, std::optional<Bytes>& image) {
    if (at && image) copy_into(*image, *at, address, bytes);
  };
  sub(c.info_address, c.info);
  sub(c.finance_address, c.finance);
  sub(c.budget_address, c.budget);
  sub(c.stadium_address, c.stadium);
  sub(c.senior_team_address, c.senior_team);
  sub(c.home_stadium_address, c.home_stadium);
}

// Null means either that no tab is selected or that the index is past the end; a caller that must
// tell these apart has to look at app.selected_tab. The pointer goes into app.profile_tabs and is
// good only while that vector is unchanged.
const ProfileTab* selected_tab(const App& app) {
  if (!app.selected_tab || *app.selected_tab >= app.profile_tabs.size()) return nullptr;
  return &app.profile_tabs[*app.selected_tab];
}

// The frame's edits as actions: edits with equal groups form one action, every other edit one
// of its own, in the order their first edit came.
std::vector<EditAction> group_edits(const App& app, std::vector<PendingEdit> edits) {
  std::vector<EditAction> actions;
  std::unordered_map<edit_history::ActionGroup, std::size_t> by_group;
  // Read once, so all writes of the frame carry the same time.
  const MonoTime now = app.now();
  for (PendingEdit& edit : edits) {
    // Must come before the edit's text and bytes are moved into the write below, since the
    // fallback description is built from them.
    edit_history::ChangeDescription change =
        edit.change ? std::move(*edit.change)
                    : edit_history::describe_change_text(edit.text, raw_bytes_preview(edit.old_bytes),
                                                        raw_bytes_preview(edit.new_bytes));
    // This is the slot the push_back below will fill, unless the group is already known and
    // supplies an earlier one.
    std::size_t index = actions.size();
    if (change.group) {
      // For edits with groups G, none, G, the first opens action 0, the second action 1, and the
      // third finds G again and joins action 0. That makes two actions, with two writes and one.
      const auto [it, fresh] = by_group.try_emplace(*change.group, actions.size());
      index = it->second;
      if (fresh) {
        actions.push_back(EditAction{change.group->label, change.group->before,
                                     change.group->after, {}});
      }
    } else {
      actions.push_back(EditAction{change.label, change.before, change.after, {}});
    }
    MemoryWrite write{std::move(edit.text), std::move(edit.old_bytes), std::move(edit.new_bytes),
                      std::nullopt,         now,                       edit.address};
    actions[index].writes.push_back(edit_history::WriteRequest{std::move(write), std::move(change)});
  }
  return actions;
}

}  // namespace

void send_writes(App& app, const std::vector<write_tracker::SubmittedWrite>& writes) {
  for (const write_tracker::SubmittedWrite& w : writes) {
    send_command(app, bridge::Command::Write{w});
  }
}

void handle_policy_action(App& app, PolicyPanelAction action, bool frame_has_edits) {
  // One gate for preview and apply alike; a request that fails it is dropped without a notice.
  if (app.connection != ConnectionState::Connected || writes_awaiting(app) || frame_has_edits) {
    return;
  }
  // A preview changes nothing in the game, so it goes straight to the worker and leaves no history
  // entry.
  if (const auto* prepare = std::get_if<PolicyPrepare>(&action)) {
    send_command(app, bridge::Command::PolicyPreview{prepare->request_id, prepare->club});
    return;
  }
  auto* apply = std::get_if<PolicyApply>(&action);
  if (apply == nullptr) return;
  // The guard names the club and the build goes into the batch, so neither may be missing. The
  // refusal reaches the panel through the call that real outcomes use, with confirmed, was_undo
  // and written all false.
  if (!apply->write.policy_guard || !app.game_build) {
    on_policy_write_outcome(app.policy_panel, false, std::string(kPolicyApplyRefused), false,
                            false);
    set_notice(app, std::string(kPolicyApplyRefused));
    return;
  }
  // Copied out because apply->write is moved into the request further down.
  const club_policy::ClubIdentity club = apply->write.policy_guard->club;
  edit_history::EditBatch batch;
  // The fallback title. A row lends its name only when address, index and uid all agree, so a list
  // entry for another club at the same address is not used.
  batch.title = fmt::format("UID do clube {}", club.uid);
  if (app.search_lists) {
    for (const search_lists::ClubRow& row : app.search_lists->clubs) {
      if (row.address == club.address && row.index == club.index && row.uid == club.uid) {
        batch.title = row.name;
        break;
      }
    }
  }
  batch.uid = club.uid;
  batch.build = *app.game_build;
  batch.entity = person::EntityRef{club.address, club.index};
  batch.kind = edit_history::EditTargetKind::Club;
  static constexpr std::string_view kLabel = "Política de ofertas Meio Período";
  static constexpr std::string_view kBefore = "Só ofertas Sem Contrato";
  static constexpr std::string_view kAfter = "Ofertas Meio Período e Sem Contrato";
  EditAction act{std::string(kLabel), std::string(kBefore), std::string(kAfter), {}};
  act.writes.push_back(edit_history::WriteRequest{
      std::move(apply->write), edit_history::describe_change_strs(kLabel, kBefore, kAfter)});
  std::vector<EditAction> actions;
  actions.push_back(std::move(act));
  send_writes(app, edit_history::record_batch(app.edit_history, std::move(batch), std::move(actions)));
}

void handle_undo(App& app, bool frame_has_edits) {
  // When undo is unavailable the request ends here silently; only an error from undo_last becomes
  // a notice.
  if (frame_has_edits || undo_unavailable_text(app)) return;
  auto writes = edit_history::undo_last(app.edit_history);
  if (!writes) {
    set_notice(app, std::move(writes.error()));
    return;
  }
  send_writes(app, *writes);
}

void handle_edit_batch(App& app, const std::optional<edit_history::EditBatch>& target,
                       std::vector<PendingEdit> edits) {
  if (edits.empty()) return;
  // Grouped before the connection is tested, because both paths need the result: one records the
  // actions, the other walks their writes.
  std::vector<EditAction> actions = group_edits(app, std::move(edits));
  if (app.connection != ConnectionState::Connected || writes_awaiting(app) || !target) {
    // The editors already changed the local copies: put the old bytes back, newest edit first,
    // so the oldest value wins where several edits touched the same bytes.
    std::vector<const MemoryWrite*> writes;
    // The collected pointers refer into `actions`, which must stay unchanged until the loop below
    // has finished.
    for (const EditAction& a : actions) {
      for (const edit_history::WriteRequest& w : a.writes) writes.push_back(&w.write);
    }
    for (auto it = writes.rbegin(); it != writes.rend(); ++it) {
      // Neither an undo nor confirmed: this pair of flags makes patch_cached_profiles choose
      // old_bytes.
      patch_cached_profiles(app, **it, false, false);
    }
    set_notice(app, std::string(kBatchNotSent));
    return;
  }
  send_writes(app, edit_history::record_batch(app.edit_history, *target, std::move(actions)));
}

// Settles one reported write: history first, then the policy panel, the local copies, the texts
// and last the reloads. An id for which the history returns no outcome ends the work at once.
void handle_write_outcome(App& app, write_tracker::WriteId id, bool confirmed,
                          std::optional<std::string> message, bool written) {
  std::optional<edit_history::WriteOutcome> outcome =
      edit_history::report_outcome(app.edit_history, id, confirmed, message, written);
  if (!outcome) return;
  const MemoryWrite& write = outcome->write;
  if (write.policy_guard) {
    on_policy_write_outcome(app.policy_panel, confirmed, message, outcome->was_undo, written);
  }
  // Filled only for a confirmed write on a live connection; otherwise it stays empty and the loop
  // further down sends nothing.
  std::vector<person::EntityRef> reload;
  if (confirmed && app.connection == ConnectionState::Connected) {
    reload = profiles_to_reload(app.player_cache, app.player_profile, write.address,
                                write.new_bytes.size());
  }
  // Runs for unconfirmed writes too, since a refused edit has to be taken out of the copies again.
  patch_cached_profiles(app, write, outcome->was_undo, confirmed);

  if (confirmed) {
    if (message) set_notice(app, std::move(*message));
  } else {
    const std::string_view label = outcome->was_undo ? "Desfazer" : "Alteração";
    // `written` decides the wording: once a write was attempted memory may have changed, while a
    // refusal before that means nothing was touched.
    if (written) {
      set_notice(app, fmt::format("{} não confirmada: {}. A memória pode já ter mudado. Confira a "
                                  "releitura antes de tentar de novo; só as alterações "
                                  "confirmadas podem ser desfeitas.",
                                  label, message.value_or("Sem confirmação de sucesso")));
    } else {
      set_notice(app, fmt::format("{} recusada antes de gravar: {}. Nenhuma gravação foi tentada "
                                  "nesta parte. Veja o Histórico de alterações para as outras "
                                  "partes concluídas.",
                                  label, message.value_or("A validação falhou")));
    }
  }

  // The status line follows whole actions, not single writes, so it waits until the history
  // reports the action as settled.
  if (outcome->action_settled) {
    for (const edit_history::HistoryItem& item : app.edit_history.items) {
      if (item.action_id != outcome->action_id) continue;
      set_status(app, fmt::format("{}: {} — {}", edit_history::item_status_label(item.status),
                                  item.title, item.label));
      break;
    }
  }

  // Read after report_outcome has taken in this outcome, so it reflects the state that follows it.
  const bool idle = !writes_awaiting(app);
  const ProfileTab* tab = selected_tab(app);
  for (const person::EntityRef& entity : reload) {
    // The open player tab is reloaded below anyway, so a separate LoadPlayer for the same address
    // would only repeat it.
    const bool final_reload_covers = idle && tab != nullptr &&
                                     tab->kind == fields::EntityKind::Player &&
                                     app.page == Page::Players &&
                                     tab->entity.address == entity.address;
    if (!final_reload_covers) send_command(app, bridge::Command::LoadPlayer{entity});
  }
  // While other writes are open the tab is not reloaded, so a batch does not trigger a reload for
  // each of its parts.
  if (idle && app.connection == ConnectionState::Connected) {
    if (tab != nullptr) {
      send_command(app, load_command(*tab));
      app.detail_loading = true;
    } else if (!app.selected_tab && app.page == Page::Manager) {
      send_command(app, bridge::Command::LoadHumanManager{});
      app.manager_requested = true;
    }
  }
}

void patch_cached_profiles(App& app, const MemoryWrite& write, bool was_undo, bool confirmed) {
  const Bytes* bytes = nullptr;
  // For an edit from 10 to 12, a confirmed write leaves 12 and an unconfirmed one goes back to 10.
  // A confirmed undo of it selects 10, because the write keeps the direction of the original edit.
  if (!was_undo) {
    bytes = confirmed ? &write.new_bytes : &write.old_bytes;
  } else if (confirmed) {
    bytes = &write.old_bytes;
  }
  if (bytes == nullptr) return;  // an unconfirmed undo leaves every copy as it was
  const std::uint64_t a = write.address;
  for (auto& [key, p] : app.player_cache) patch_player(p, a, *bytes);
  // The shown profile is an object apart from the cached one, so both need the patch; the same
  // holds for staff and clubs.
  if (app.player_profile) patch_player(*app.player_profile, a, *bytes);
  for (auto& [key, s] : app.staff_cache) patch_staff(s, a, *bytes);
  if (app.staff_profile) patch_staff(*app.staff_profile, a, *bytes);
  if (app.manager_profile) patch_staff(*app.manager_profile, a, *bytes);
  for (auto& [key, c] : app.club_cache) patch_club(c, a, *bytes);
  if (app.club_profile) patch_club(*app.club_profile, a, *bytes);
}

std::vector<person::EntityRef> profiles_to_reload(
    const std::map<std::uint64_t, player::PlayerProfile>& cache,
    const std::optional<player::PlayerProfile>& shown, std::uint64_t address, std::size_t length) {
  // The set gives the order and drops repeats, such as a player who is both cached and shown.
  std::set<std::pair<std::uint64_t, std::uint64_t>> taken;
  const auto look = [&](const player::PlayerProfile& p) {
    bool mirrors = false;
    for (const player::InjuryEntry& e : p.injuries.entries) {
      // Start and width must match exactly: 4 bytes for the injury pair, 2 for an absence and 4
      // for a bonus.
      mirrors = mirrors || (length == 4 && e.days_address == address);
    }
    for (const player::AbsenceEntry& e : p.absences.entries) {
      mirrors = mirrors || (length == 2 && e.days_address == address);
    }
    for (const player::ContractBonusEntry& e : p.bonuses.entries) {
      mirrors = mirrors || (length == 4 && e.value_address == address);
    }
    if (mirrors) taken.emplace(p.address, p.index);
  };
  for (const auto& [key, p] : cache) look(p);
  if (shown) look(*shown);
  std::vector<person::EntityRef> out;
  for (const auto& [a, i] : taken) out.push_back(person::EntityRef{a, i});
  return out;
}

}  // namespace velquor::shell
