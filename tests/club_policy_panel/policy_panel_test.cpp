// The trial panel's state through a whole trial: binding, preparing, the replies, the Apply it
// builds and the outcome texts.

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "club_policy_panel/policy_panel.hpp"

namespace velquor::club_policy_panel {
namespace {

// The third value is the UID the panel prints, as in "Clube: Benfica (UID 1234)". The two clubs
// differ in all three values, so a preview for one can't match the other.
const ClubIdentity kBenfica{0x20000000, 4, 1234};
const ClubIdentity kPorto{0x20001000, 5, 99};

// The reply for one club, with a guard that agrees with it. info_witness = 1 selects the "club
// info" witness at 0x22000000, and policy_offset 0x2C added to that gives 0x2200002C, the address
// the Apply test expects.
PolicyPreview preview_of(const ClubIdentity& club) {
  PolicyPreview p;
  p.club = club;
  p.original = 4;
  p.proposed = 0;
  p.observed = {4, 1, 1, 1, 1, 1, 1};
  p.guard.club = club;
  // The second witness holds 0x40 (64) bytes, so the policy byte at 0x2C (44) lies inside it.
  p.guard.witnesses = {{{1, 2}, "club", 0x21000000}, {Bytes(0x40, 7), "club info", 0x22000000}};
  p.guard.info_witness = 1;
  p.guard.policy_offset = 0x2C;
  p.guard.original = 4;
  p.guard.proposed = 0;
  p.guard.session = 3;
  p.guard.pid = 77;
  return p;
}

// A panel bound to Benfica holding a preview, with writes enabled.
PolicyPanel previewed() {
  PolicyPanel panel;
  panel.policy_trial = true;
  bind_policy_panel(panel, kBenfica);
  // The reply must carry the id handed out here, or the panel drops it. If Prepare were refused,
  // std::get would throw and stop the test at this point.
  const auto prepare = std::get<PolicyPrepare>(prepare_policy_preview_request(panel, true));
  on_policy_preview_reply(panel, prepare.request_id, preview_of(kBenfica));
  return panel;
}

TEST(PolicyPanel, PrepareHandsOutIdsAndClearsThePreviousPreview) {
  PolicyPanel panel;
  bind_policy_panel(panel, kBenfica);
  // A panel that isn't ready refuses without using up an id, which is why the first accepted
  // request below still gets 1.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(prepare_policy_preview_request(panel, false)));
  const PolicyPanelAction first = prepare_policy_preview_request(panel, true);
  EXPECT_EQ(std::get<PolicyPrepare>(first), (PolicyPrepare{1, kBenfica}));
  EXPECT_EQ(panel.pending_request, 1u);
  // Disabled while the request is pending.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(prepare_policy_preview_request(panel, true)));
  const PolicyPanelView pending = policy_panel_view(panel, kBenfica, "Benfica", true);
  EXPECT_TRUE(pending.pending);
  EXPECT_FALSE(pending.prepare_enabled);
  EXPECT_EQ(kPendingText, "Verificando versão, identidade, posse e bytes originais…");

  on_policy_preview_reply(panel, 1, preview_of(kBenfica));
  // The tick and the message are set by hand so that the next Prepare has something to clear
  // besides the preview.
  panel.backup_confirmed = true;
  panel.message = "antiga";
  EXPECT_EQ(std::get<PolicyPrepare>(prepare_policy_preview_request(panel, true)).request_id, 2u);
  EXPECT_FALSE(panel.preview || panel.backup_confirmed || panel.message);
}

TEST(PolicyPanel, RebindingClearsTheClubsStateAndDropsLateReplies) {
  PolicyPanel panel = previewed();
  panel.backup_confirmed = true;
  // previewed() already used id 1, so this request is 2 and is still pending when the panel is
  // bound again.
  ASSERT_EQ(std::get<PolicyPrepare>(prepare_policy_preview_request(panel, true)).request_id, 2u);
  bind_policy_panel(panel, kBenfica);  // the same club: nothing changes
  EXPECT_EQ(panel.pending_request, 2u);

  bind_policy_panel(panel, kPorto);
  EXPECT_EQ(panel.bound_club, kPorto);
  EXPECT_FALSE(panel.pending_request || panel.preview || panel.message || panel.backup_confirmed);
  // The counter survives a change of club. The next request is 3, so a late reply numbered 2 can't
  // be taken for its answer.
  EXPECT_EQ(panel.request_counter, 2u);
  EXPECT_TRUE(panel.policy_trial);
  on_policy_preview_reply(panel, 2, preview_of(kBenfica));  // no request pending: dropped
  EXPECT_FALSE(panel.preview || panel.message);

  // A record that moved between the click and the reply.
  ClubIdentity moved = kPorto;
  // Only the address changes, from 0x20001000 to 0x20001010. The other values still match, and the
  // reply must be turned down all the same.
  moved.address += 0x10;
  const auto id = std::get<PolicyPrepare>(prepare_policy_preview_request(panel, true)).request_id;
  on_policy_preview_reply(panel, id + 1, preview_of(kPorto));  // another request: dropped
  EXPECT_EQ(panel.pending_request, id);
  // The id matches, so the request is over, but the preview is not kept because its club isn't the
  // bound one.
  on_policy_preview_reply(panel, id, preview_of(moved));
  EXPECT_FALSE(panel.preview || panel.pending_request);
  EXPECT_EQ(panel.message, kIdentityChanged);

  const auto again = std::get<PolicyPrepare>(prepare_policy_preview_request(panel, true)).request_id;
  // A failed preview puts the worker's error text into the message unchanged.
  on_policy_preview_reply(panel, again, std::unexpected(std::string("Nenhum processo ligado")));
  EXPECT_EQ(panel.message, "Nenhum processo ligado");

  // A reset unbinds the club but, like a change of club, keeps the counter, here at 4.
  reset_policy_panel(panel);
  EXPECT_FALSE(panel.bound_club || panel.message);
  EXPECT_EQ(panel.request_counter, again);
}

// Applying needs the trial flag as well as the preview, the tick and a ready panel. Here only the
// flag is absent, and the refused Apply must leave the preview in place.
TEST(PolicyPanel, WithoutTheTrialFlagThePreviewIsReadOnly) {
  PolicyPanel panel = previewed();
  panel.policy_trial = false;
  panel.backup_confirmed = true;  // a disabled check box keeps its state
  const PolicyPanelView view = policy_panel_view(panel, kBenfica, "Benfica", true);
  EXPECT_TRUE(view.writes_disabled);
  EXPECT_TRUE(view.preview);
  EXPECT_FALSE(view.backup_enabled || view.apply_enabled);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(
      apply_policy_trial(panel, "Benfica", true, MonoTime{})));
  EXPECT_TRUE(panel.preview);
  EXPECT_EQ(view.club_line, "Clube: Benfica (UID 1234)");
}

TEST(PolicyPanel, ApplyTakesThePreviewAndBuildsTheGuardedWrite) {
  PolicyPanel panel = previewed();
  // Apply opens only with both the tick and readiness: first the tick is missing, then readiness,
  // then neither.
  EXPECT_FALSE(policy_panel_view(panel, kBenfica, "Benfica", true).apply_enabled);
  panel.backup_confirmed = true;
  EXPECT_FALSE(policy_panel_view(panel, kBenfica, "Benfica", false).apply_enabled);
  EXPECT_TRUE(policy_panel_view(panel, kBenfica, "Benfica", true).apply_enabled);

  // The time is passed in instead of read from a clock, so the write's creation time can be
  // compared exactly.
  const MonoTime now = MonoTime{} + std::chrono::seconds(5);
  const PolicyPanelAction action = apply_policy_trial(panel, "Benfica", true, now);
  const auto& write = std::get<PolicyApply>(action).write;
  EXPECT_EQ(write.description, "Benfica: teste da política de ofertas Meio Período (todo o clube)");
  // The write covers a single byte, 4 replaced by 0, although the preview observed seven.
  EXPECT_EQ(write.old_bytes, Bytes{4});
  EXPECT_EQ(write.new_bytes, Bytes{0});
  EXPECT_EQ(write.address, 0x22000000u + 0x2C);
  EXPECT_EQ(write.created, now);
  EXPECT_EQ(write.policy_guard, preview_of(kBenfica).guard);
  // Apply consumes the preview and the tick, so a second click yields no action and the same write
  // can't be sent twice.
  EXPECT_FALSE(panel.preview || panel.backup_confirmed);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(apply_policy_trial(panel, "Benfica", true, now)));
}

// With confirmed set, undo chooses between the two default texts. Any text given replaces the
// default, except after a refusal before writing, where it follows a fixed prefix.
TEST(PolicyPanel, OutcomeTexts) {
  struct Case {
    bool confirmed;
    std::optional<std::string> text;
    bool undo;
    // False means nothing was written, which selects the "Recusado antes de gravar" prefix over
    // the not-confirmed text.
    bool written;
    std::string message;
  };
  const std::vector<Case> cases{
      {true, std::nullopt, false, true, std::string(kApplyConfirmed)},
      {true, std::nullopt, true, true, std::string(kUndoConfirmed)},
      {true, "Write API reported x", true, true, "Write API reported x"},
      {false, std::nullopt, false, true, std::string(kNotConfirmed)},
      {false, "Policy write not confirmed", false, true, "Policy write not confirmed"},
      {false, std::nullopt, false, false,
       "Recusado antes de gravar; nenhuma gravação na memória foi tentada. A validação falhou."},
      {false, "Stale policy attachment session", true, false,
       "Recusado antes de gravar; nenhuma gravação na memória foi tentada. Stale policy "
       "attachment session"},
  };
  for (const Case& c : cases) {
    // Each case starts from a ticked preview, to show that every outcome clears both and leaves
    // the club bound.
    PolicyPanel panel = previewed();
    panel.backup_confirmed = true;
    on_policy_write_outcome(panel, c.confirmed, c.text, c.undo, c.written);
    EXPECT_EQ(panel.message, c.message);
    EXPECT_FALSE(panel.preview || panel.backup_confirmed);
    EXPECT_EQ(panel.bound_club, kBenfica);
  }
}

TEST(PolicyPanel, RequestIdsNeverWrap) {
  PolicyPanel panel;
  bind_policy_panel(panel, kBenfica);
  // With the counter at its maximum there is no next id. Wrapping round would reuse numbers that
  // earlier requests had, so the panel ends the process instead.
  panel.request_counter = std::numeric_limits<std::uint64_t>::max();
  EXPECT_DEATH(prepare_policy_preview_request(panel, true), "IDs de pedidos de política esgotados");
}

}  // namespace
}  // namespace velquor::club_policy_panel
