/*
 * Puts a relay between a worker and the App: a forwarder thread takes replies from the worker's
 * channel, queues them in a second one and wakes the window loop after each. Commands go straight
 * to the worker, while try_receive polls the second queue.
 */
#include "app/waking_worker.hpp"

#include <thread>

#include "bridge/channel.hpp"

namespace velquor::app {

namespace {

class WakingWorkerLink final : public shell::WorkerLink {
 public:
  WakingWorkerLink(bridge::Worker worker, ui::Waker waker) : worker_(std::move(worker)) {
    auto [sender, receiver] = bridge::make_channel<bridge::Reply>();
    replies_ = std::move(receiver);
    // Moves each reply into the App's queue as it comes, then wakes the loop; ends when the
    // worker has dropped its sending end.
    forwarder_ = std::thread([source = &worker_.replies(), out = std::move(sender),
                              waker = std::move(waker)]() mutable {
      while (std::optional<bridge::Reply> reply = source->recv()) {
        // The reply is queued before the wake, so the woken loop finds it; the reverse order could
        // wake it to an empty queue.
        out.send(std::move(*reply));
        waker.wake();
      }
    });
  }
  ~WakingWorkerLink() override {
    // Stopping must come first: the join returns only once the worker's replies end, which without
    // the stop might not happen.
    worker_.stop();
    if (forwarder_.joinable()) forwarder_.join();
  }
  // The forwarder holds a pointer into worker_, so a link must stay where it was built.
  WakingWorkerLink(const WakingWorkerLink&) = delete;
  WakingWorkerLink& operator=(const WakingWorkerLink&) = delete;

  void send(bridge::Command command) override { worker_.send(std::move(command)); }
  std::optional<bridge::Reply> try_receive() override { return replies_.try_recv(); }

 private:
  bridge::Worker worker_;
  bridge::ReplyReceiver replies_;
  std::thread forwarder_;
};

}  // namespace

shell::WorkerStarter waking_worker_starter(ui::Waker waker, bridge::WorkerEnv env) {
  return [waker = std::move(waker), env = std::move(env)](
             bool policy_writes_enabled) -> std::unique_ptr<shell::WorkerLink> {
    return std::make_unique<WakingWorkerLink>(bridge::spawn_worker(policy_writes_enabled, env),
                                              waker);
  };
}

}  // namespace velquor::app
