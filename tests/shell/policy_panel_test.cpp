/*
 * Drives the trial panel's reply handlers directly, with no App or worker. A waiting panel holds a
 * bound club and a request number, and a preview is taken only when both match. A write outcome
 * turns its flags and text into one message and drops the preview, while a reset unbinds the
 * panel.
 */
#include "shell/policy_panel.hpp"

#include <gtest/gtest.h>

namespace velquor::shell {
namespace {

using club_policy::ClubIdentity;
using club_policy::PolicyPreview;

constexpr ClubIdentity kClub{0x300000, 3, 77};

PolicyPreview preview_of(ClubIdentity club) {
  PolicyPreview p;
  p.club = club;
  p.original = 4;
  return p;
}

// The counter equals the pending number, as if this request were the latest one issued. The backup
// confirmation starts out true so that the tests can see it cleared.
PolicyPanel waiting_for(std::uint64_t request) {
  PolicyPanel panel;
  panel.bound_club = kClub;
  panel.pending_request = request;
  panel.request_counter = request;
  panel.backup_confirmed = true;
  return panel;
}

TEST(PolicyPanel, APreviewCountsOnlyAsTheAnswerToThePendingRequestForTheBoundClub) {
  PolicyPanel panel = waiting_for(5);
  on_policy_preview_reply(panel, 4, preview_of(kClub));  // an older request
  EXPECT_EQ(panel.pending_request, 5u);
  EXPECT_FALSE(panel.preview);

  on_policy_preview_reply(panel, 5, preview_of(kClub));
  // Taking the preview ends the wait and withdraws the backup confirmation, so a confirmation
  // given earlier does not carry over to the new preview.
  EXPECT_FALSE(panel.pending_request || panel.backup_confirmed || panel.message);
  ASSERT_TRUE(panel.preview);
  on_policy_preview_reply(panel, 5, preview_of(kClub));  // nothing pending any more
  EXPECT_TRUE(panel.preview);

  panel = waiting_for(6);
  // Only the first value differs from kClub (0x300008 against 0x300000), and that alone makes it
  // another club, even though the request number matches.
  on_policy_preview_reply(panel, 6, preview_of(ClubIdentity{0x300008, 3, 77}));
  EXPECT_FALSE(panel.preview);
  EXPECT_EQ(panel.message, std::string(kPolicyClubChanged));

  panel = waiting_for(7);
  on_policy_preview_reply(panel, 7, fail("Nenhum processo ligado"));
  EXPECT_EQ(panel.message, "Nenhum processo ligado");
}

TEST(PolicyPanel, WriteOutcomeMessages) {
  struct Case {
    bool confirmed;
    std::optional<std::string> text;
    bool undo;
    bool written;
    std::string message_start;
  };
  // When confirmed, a given text is the message, and otherwise undo picks between two defaults.
  // When not confirmed, written decides: true says the write was not confirmed, false says it was
  // refused beforehand and adds the text or a default reason.
  const Case cases[] = {
      {true, "nota do worker", false, true, "nota do worker"},
      {true, std::nullopt, false, true, "Releitura confirmada. Use Desfazer"},
      {true, std::nullopt, true, true, "Releitura confirmada: o byte original"},
      {false, std::nullopt, false, true, "A gravação da política não foi confirmada."},
      {false, "bytes mudaram", false, false,
       "Recusado antes de gravar; nenhuma gravação na memória foi tentada. bytes mudaram"},
      {false, std::nullopt, true, false,
       "Recusado antes de gravar; nenhuma gravação na memória foi tentada. A validação falhou."},
  };
  for (const Case& c : cases) {
    PolicyPanel panel = waiting_for(2);
    panel.preview = preview_of(kClub);
    on_policy_write_outcome(panel, c.confirmed, c.text, c.undo, c.written);
    EXPECT_FALSE(panel.preview || panel.backup_confirmed);
    EXPECT_EQ(panel.bound_club, kClub);  // the binding and the request stay
    EXPECT_EQ(panel.pending_request, 2u);
    ASSERT_TRUE(panel.message);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(panel.message->rfind(c.message_start, 0), 0u) << *panel.message;
  }
}

TEST(PolicyPanel, ResetKeepsTheCounterAndTheTrialFlag) {
  PolicyPanel panel = waiting_for(9);
  panel.policy_trial = true;
  panel.message = "x";
  reset_policy_panel(panel);
  EXPECT_FALSE(panel.bound_club || panel.pending_request || panel.preview || panel.message ||
               panel.backup_confirmed);
  // If the counter started over, a late answer to a request from before the reset could carry the
  // same number as a new one and be taken for its answer.
  EXPECT_EQ(panel.request_counter, 9u);
  EXPECT_TRUE(panel.policy_trial);
}

}  // namespace
}  // namespace velquor::shell
