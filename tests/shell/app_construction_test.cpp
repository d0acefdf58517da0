/*
 * Checks the state an app has straight after construction, before a frame has run, and how it
 * later changes or drops its worker. Each test builds a harness that records what the app does to
 * its surroundings: the workers made, the commands they were sent, the themes and zooms applied.
 * The tests then compare those records with the app's own fields.
 */
#include <gtest/gtest.h>

#include "money/money.hpp"
#include "shell/app.hpp"
#include "shell/app_fixture.hpp"

namespace velquor::shell {
namespace {

using testing::Harness;

TEST(AppConstruction, StartsOnTheManagerPageWithTheFirstWorker) {
  Harness h;
  const App& app = h.app;
  EXPECT_EQ(app.page, Page::Manager);
  ASSERT_EQ(app.nav_history.entries().size(), 1u);
  EXPECT_EQ(app.nav_history.current(), NavEntry::page(Page::Manager));
  EXPECT_TRUE(app.profile_tabs.empty());
  EXPECT_FALSE(app.selected_tab);
  EXPECT_EQ(app.connection, ConnectionState::Offline);
  EXPECT_EQ(app.lists_status, ListsStatus::not_loaded());
  EXPECT_TRUE(app.auto_connect);
  EXPECT_EQ(app.edit_history.session_id, 1u);
  EXPECT_EQ(app.last_poll, h.now);
  // Dated in the past, unlike the last poll, so ten seconds already count as gone by when the
  // first frame runs.
  EXPECT_EQ(app.last_attach_try, h.now - std::chrono::seconds(10));
  ASSERT_EQ(h.workers.size(), 1u);
  EXPECT_FALSE(h.worker().policy_writes);
  EXPECT_FALSE(app.policy_panel.policy_trial);
}

TEST(AppConstruction, TheSavedLookIsAppliedAtOnce) {
  settings::AppSettings s;
  s.theme = settings::Theme::DarkBlue;
  s.scale = settings::Scale::S150;
  Harness h(s);
  EXPECT_EQ(h.visuals.themes, std::vector{settings::Theme::DarkBlue});
  // The zoom is the scale's factor, 1.2 for S150, not 1.5. One entry in each record also shows
  // that the look was set once.
  EXPECT_EQ(h.visuals.zooms, std::vector{1.2f});
  EXPECT_EQ(h.visuals.image_loaders, 1);
  EXPECT_EQ(h.app.settings, s);
}

TEST(AppConstruction, TheDisplayRateFallsBackToOneButTheSettingsKeepTheirs) {
  struct Case {
    settings::Currency currency;
    double usd;
    double shown_rate;
  };
  // A rate of zero or below cannot be used to show money, so 1.0 stands in for the display only.
  // The stored rate stays as typed and a later save would not lose it.
  const Case cases[] = {
      {settings::Currency::Usd, 0.0, 1.0},
      {settings::Currency::Usd, -3.0, 1.0},
      {settings::Currency::Usd, 1.3, 1.3},
      {settings::Currency::Gbp, 7.0, 1.0},  // the pound never consults the rates
  };
  for (const Case& c : cases) {
    settings::AppSettings s;
    s.currency = c.currency;
    s.rates.usd = c.usd;
    Harness h(s);
    EXPECT_EQ(money::display_currency().currency, c.currency);
    EXPECT_EQ(money::display_currency().rate, c.shown_rate) << c.usd;
    EXPECT_EQ(h.app.settings.rates.usd, c.usd);
  }
}

TEST(AppConstruction, ThePolicyTrialStopsTheFirstWorkerOnceAndUsesTheSecond) {
  Harness h;
  set_branch(h.app, std::string("dev"));
  // Passing false changes nothing: the first worker stays and no second one is made.
  enable_policy_trial(h.app, false);
  EXPECT_EQ(h.workers.size(), 1u);
  enable_policy_trial(h.app, true);
  ASSERT_EQ(h.workers.size(), 2u);
  EXPECT_EQ(h.workers[0]->names(), std::vector<std::string>{"Shutdown"});
  EXPECT_TRUE(h.workers[0]->dropped);  // stopped and joined, not left running
  EXPECT_TRUE(h.workers[1]->policy_writes);
  EXPECT_TRUE(h.app.policy_panel.policy_trial);
  // A frame is needed before the new worker gets its Attach. The old one's list must still hold
  // the single Shutdown.
  h.frame();
  EXPECT_EQ(h.workers[0]->names(), std::vector<std::string>{"Shutdown"});
  EXPECT_EQ(h.workers[1]->names(), std::vector<std::string>{"Attach"});
  EXPECT_EQ(h.viewport.titles.back(), "Velquor Editor de Saves FM24-FM26 [dev]");
}

TEST(AppConstruction, DroppingTheAppDropsItsWorker) {
  // Held weakly so that this test does not keep the log alive itself; the harness does, which is
  // why lock() still works after the reset.
  std::weak_ptr<testing::WorkerLog> log;
  {
    Harness h;
    log = h.workers.front();
    EXPECT_FALSE(h.worker().dropped);
    // Only the worker is dropped, while the harness lives on, so its log can still be read.
    h.app.worker.reset();
    EXPECT_TRUE(log.lock()->dropped);
  }
}

}  // namespace
}  // namespace velquor::shell
