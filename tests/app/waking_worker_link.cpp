// The real worker behind the window's link: every reply reaches the App and wakes the loop, and
// dropping the link ends both threads.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/waking_worker.hpp"

namespace velquor::app {
namespace {

TEST(WakingWorker, EachReplyWakesTheLoopAndArrives) {
  std::atomic<int> wakes{0};
  shell::WorkerStarter start = waking_worker_starter(ui::Waker([&wakes] { ++wakes; }));
  std::unique_ptr<shell::WorkerLink> link = start(false);
  link->send(bridge::Command{bridge::Command::ListProcesses{}});
  std::optional<bridge::Reply> reply;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!reply && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    reply = link->try_receive();
  }
  ASSERT_TRUE(reply);
  EXPECT_TRUE(std::holds_alternative<bridge::Reply::ProcessList>(reply->value));
  EXPECT_GE(wakes.load(), 1);
  link.reset();  // joins the worker and the forwarder; a hang here fails by the time limit
  const int after = wakes.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(wakes.load(), after);
}

}  // namespace
}  // namespace velquor::app
