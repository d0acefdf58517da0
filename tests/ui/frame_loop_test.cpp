// The window's loop against a scripted platform: a clock that only the waits move, and events
// at chosen times.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "ui/frame_loop.hpp"

namespace velquor::ui {
namespace {

constexpr double kPace = RepaintSchedule::kMinInterval;

enum class EventKind { Input, Wake, Close, Other };

struct Event {
  double at;
  EventKind kind;
};

class ScriptedPlatform final : public FramePlatform {
 public:
  explicit ScriptedPlatform(std::vector<Event> script, double closes_after = 10.0)
      : events_(script.begin(), script.end()), closes_after_(closes_after) {}

  // The script's wake-ups go through it, as another thread's would.
  void attach(WakeSignal& wake) { waker_ = wake.waker(); }
  void post() { posted_ = true; }
  // A wake-up from another thread while the loop is not waiting (a frame is drawn).
  void wake_from_worker() { waker_.wake(); }

  double now() override { return clock_; }
  void wait_events(double seconds) override {
    waits.push_back(seconds);
    if (waits.size() > 1000) closed_ = true;  // a loop that never sleeps
    if (posted_) {  // a posted wake-up was already there: the wait ends at once
      posted_ = false;
      return;
    }
    const double until = clock_ + seconds;
    if (!events_.empty() && events_.front().at <= until) {
      clock_ = std::max(clock_, events_.front().at);
      while (!events_.empty() && events_.front().at <= clock_) {
        handle(events_.front().kind);
        events_.pop_front();
      }
    } else {
      clock_ = until;
    }
    if (clock_ > closes_after_) closed_ = true;
  }
  bool close_requested() override { return closed_; }
  bool take_input() override { return std::exchange(input_, false); }

  std::vector<double> waits;  // what the loop asked for, in order

 private:
  void handle(EventKind kind) {
    switch (kind) {
      case EventKind::Input: input_ = true; break;
      case EventKind::Wake:
        waker_.wake();
        posted_ = false;  // this wait is the one it ends
        break;
      case EventKind::Close: closed_ = true; break;
      case EventKind::Other: break;
    }
  }

  std::deque<Event> events_;
  double closes_after_;
  double clock_ = 0.0;
  bool input_ = false;
  bool closed_ = false;
  bool posted_ = false;
  Waker waker_;
};

// Runs the loop; `on_frame` gives each frame's outcome (by its index) and may act meanwhile.
struct Trace {
  std::vector<double> frames;
  std::vector<double> waits;
};

Trace run(ScriptedPlatform& platform,
        const std::function<FrameOutcome(std::size_t, double)>& on_frame = {}) {
  WakeSignal wake([&platform] { platform.post(); });
  platform.attach(wake);
  Trace result;
  run_frame_loop(platform, wake, [&](double now) {
    result.frames.push_back(now);
    return on_frame ? on_frame(result.frames.size() - 1, now) : FrameOutcome{};
  });
  result.waits = platform.waits;
  return result;
}

TEST(FrameLoop, IdleDrawsOncePerSecondAndNothingForAnEventThatChangesNothing) {
  ScriptedPlatform platform({{0.4, EventKind::Other}}, 2.5);
  const Trace r = run(platform);
  EXPECT_EQ(r.frames, (std::vector<double>{0.0, 1.0, 2.0}));
  ASSERT_GE(r.waits.size(), 3u);
  EXPECT_DOUBLE_EQ(r.waits[0], 0.0);  // the first frame at once
  EXPECT_DOUBLE_EQ(r.waits[1], 1.0);
  EXPECT_NEAR(r.waits[2], 0.6, 1e-12);  // woken at 0.4: back to sleep until the repaint
}

TEST(FrameLoop, AWakeUpDrawsAtOnceAndOneRaisedDuringAFrameIsNotLost) {
  ScriptedPlatform platform({{0.3, EventKind::Wake}}, 2.0);
  const Trace r = run(platform, [&](std::size_t index, double) {
    if (index == 1) platform.wake_from_worker();  // the worker replies while it draws
    return FrameOutcome{};
  });
  EXPECT_EQ(r.frames, (std::vector<double>{0.0, 0.3, 0.3, 1.3}));
}

// A wake-up that comes as the idle repaint falls due is served by that frame: an event later that
// changes nothing draws no second frame for it.
TEST(FrameLoop, AWakeUpWithADueFrameIsServedByThatFrame) {
  ScriptedPlatform platform({{1.0, EventKind::Wake}, {1.4, EventKind::Other}}, 2.5);
  const Trace r = run(platform);
  EXPECT_EQ(r.frames, (std::vector<double>{0.0, 1.0, 2.0}));
}

TEST(FrameLoop, AnInputDrawsAtOnceThenAFewFramesAtThePaceThenSleeps) {
  ScriptedPlatform platform({{0.5, EventKind::Input}}, 2.0);
  const Trace r = run(platform);
  std::vector<double> expected{0.0, 0.5};
  for (int i = 1; i <= RepaintSchedule::kSettleFrames; ++i) expected.push_back(0.5 + i * kPace);
  expected.push_back(expected.back() + RepaintSchedule::kMaxWait);
  ASSERT_EQ(r.frames.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(r.frames[i], expected[i], 1e-12);
}

TEST(FrameLoop, EachRequestOfAFrameSetsTheWaitBeforeTheNextOneOnly) {
  struct Case {
    const char* name;
    FrameRequests requests;
    double wait;
  };
  const auto with = [](auto set) {
    FrameRequests r;
    set(r);
    return r;
  };
  const Case cases[] = {
      {"nothing asked", {}, 1.0},
      {"the application's delay", with([](auto& r) { r.repaint_delay = 0.3; }), 0.3},
      {"a delay past the second", with([](auto& r) { r.repaint_delay = 5.0; }), 1.0},
      {"an animation", with([](auto& r) { r.animate = true; }), kPace},
      {"a widget's timer", with([](auto& r) { r.repaint_after = 0.5; }), 0.5},
      {"the pointer held", with([](auto& r) { r.pointer_held = true; }), kPace},
      {"an active widget", with([](auto& r) { r.item_active = true; }), kPace},
      {"a text field", with([](auto& r) { r.text_input = true; }), 0.2},
      {"an active text field",
       with([](auto& r) {
         r.item_active = true;
         r.text_input = true;
       }),
       0.2},
      {"the pointer held in a text field",
       with([](auto& r) {
         r.pointer_held = true;
         r.text_input = true;
       }),
       kPace},
      {"an open dialog", with([](auto& r) { r.dialog_open = true; }), 0.1},
      {"the nearest of two",
       with([](auto& r) {
         r.repaint_delay = 0.3;
         r.dialog_open = true;
       }),
       0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPlatform platform({}, 1.5);
    const Trace r = run(platform, [&](std::size_t index, double) {
      FrameOutcome outcome;
      if (index == 0) outcome.requests = c.requests;
      return outcome;
    });
    ASSERT_GE(r.waits.size(), 3u);
    EXPECT_NEAR(r.waits[1], c.wait, 1e-12);
    EXPECT_DOUBLE_EQ(r.waits[2], 1.0);  // served: the frame after asked nothing
  }
}

TEST(FrameLoop, ClosingEndsTheLoopWithoutAnotherFrame) {
  {
    SCOPED_TRACE("the user closes the window as an input arrives");
    ScriptedPlatform platform({{0.5, EventKind::Input}, {0.5, EventKind::Close}});
    const Trace r = run(platform);
    EXPECT_EQ(r.frames, std::vector<double>{0.0});
  }
  {
    SCOPED_TRACE("the application closes it in its frame");
    ScriptedPlatform platform({});
    const Trace r = run(platform, [](std::size_t index, double) {
      FrameOutcome outcome;
      outcome.close = index == 1;
      outcome.requests.animate = true;
      return outcome;
    });
    EXPECT_EQ(r.frames.size(), 2u);
    EXPECT_EQ(r.waits.size(), 2u);  // no wait after the closing frame
  }
}

TEST(WakeSignal, AWakeUpIsTakenOnceAndNeverPostedOnceClosed) {
  int posts = 0;
  Waker late;
  {
    WakeSignal wake([&posts] { ++posts; });
    const Waker waker = wake.waker();
    EXPECT_FALSE(wake.take());
    waker.wake();
    waker.wake();
    EXPECT_EQ(posts, 2);
    EXPECT_TRUE(wake.take());
    EXPECT_FALSE(wake.take());  // two wake-ups before a frame make one frame
    late = waker;
    wake.close();
    waker.wake();
    EXPECT_EQ(posts, 2);  // the window may be gone
    EXPECT_TRUE(wake.take());
  }
  late.wake();  // outlives the signal: still nothing posted
  EXPECT_EQ(posts, 2);
}

}  // namespace
}  // namespace velquor::ui
