#pragma once
// An unbounded first-in-first-out channel between two threads. A send never blocks and never
// fails loudly: once the receiving end is gone (or has closed) the message is simply dropped. The
// receiver can wait for the next message (ending when every sending end is gone and nothing is
// queued), take what is waiting without blocking, ask whether anything can still come, or close
// the channel and take what was queued at that moment.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace velquor::bridge {

namespace channel_detail {

template <class T>
struct State {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<T> queue;
  std::size_t senders = 0;
  bool receiver_alive = true;
};

}  // namespace channel_detail

template <class T>
class Receiver;

// A sending end. Copies are further sending ends of the same channel; the channel counts as closed
// for the receiver once every one of them is gone.
template <class T>
class Sender {
 public:
  Sender() = default;
  explicit Sender(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {
    if (state_) {
      const std::lock_guard lock(state_->mutex);
      ++state_->senders;
    }
  }
  Sender(const Sender& other) : Sender(other.state_) {}
  Sender& operator=(const Sender& other) {
    if (this != &other) *this = Sender(other);
    return *this;
  }
  Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Sender() { release(); }

  // Queues the message; false (the message dropped) when the receiving end is gone or this end
  // was never connected.
  bool send(T message) const {
    if (!state_) return false;
    {
      const std::lock_guard lock(state_->mutex);
      if (!state_->receiver_alive) return false;
      state_->queue.push_back(std::move(message));
    }
    state_->ready.notify_one();
    return true;
  }

  // Whether a receiver is still there to take messages.
  bool connected() const {
    if (!state_) return false;
    const std::lock_guard lock(state_->mutex);
    return state_->receiver_alive;
  }

  // Lets go of this end now, as dropping it would.
  void reset() {
    release();
    state_.reset();
  }

 private:
  void release() {
    if (!state_) return;
    bool last = false;
    {
      const std::lock_guard lock(state_->mutex);
      last = --state_->senders == 0;
    }
    if (last) state_->ready.notify_all();
  }

  std::shared_ptr<channel_detail::State<T>> state_;
};

// The one receiving end. Dropping it makes every later send a quiet no-op and frees what was
// queued.
template <class T>
class Receiver {
 public:
  Receiver() = default;
  explicit Receiver(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  Receiver(Receiver&& other) noexcept : state_(std::move(other.state_)) {}
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Receiver() { release(); }

  // The next message, waiting for one; none once the channel is closed and empty.
  std::optional<T> recv() {
    if (!state_) return std::nullopt;
    std::unique_lock lock(state_->mutex);
    state_->ready.wait(lock, [&] { return !state_->queue.empty() || state_->senders == 0; });
    return pop(lock);
  }

  // The next message if one is waiting; never blocks.
  std::optional<T> try_recv() {
    if (!state_) return std::nullopt;
    std::unique_lock lock(state_->mutex);
    return pop(lock);
  }

  // Every message waiting now, oldest first; never blocks.
  std::vector<T> drain() {
    std::vector<T> out;
    if (!state_) return out;
    std::deque<T> taken;
    {
      const std::lock_guard lock(state_->mutex);
      taken.swap(state_->queue);
    }
    out.reserve(taken.size());
    for (T& message : taken) out.push_back(std::move(message));
    return out;
  }

  // Whether nothing more will ever come: every sending end is gone and nothing is queued. A
  // receiver that was never connected counts as closed.
  bool closed() const {
    if (!state_) return true;
    const std::lock_guard lock(state_->mutex);
    return state_->senders == 0 && state_->queue.empty();
  }

  // Takes no more messages: every later send fails, and what was queued now is returned, oldest
  // first. No message is ever both queued and dropped unseen.
  std::vector<T> close() {
    std::vector<T> out;
    if (!state_) return out;
    std::deque<T> taken;
    {
      const std::lock_guard lock(state_->mutex);
      state_->receiver_alive = false;
      taken.swap(state_->queue);
    }
    out.reserve(taken.size());
    for (T& message : taken) out.push_back(std::move(message));
    return out;
  }

  // Lets go of this end now, as dropping it would.
  void reset() {
    release();
    state_.reset();
  }

 private:
  std::optional<T> pop(std::unique_lock<std::mutex>&) {
    if (state_->queue.empty()) return std::nullopt;
    std::optional<T> message(std::move(state_->queue.front()));
    state_->queue.pop_front();
    return message;
  }

  void release() {
    if (!state_) return;
    std::deque<T> dropped;  // freed outside the lock
    const std::lock_guard lock(state_->mutex);
    state_->receiver_alive = false;
    dropped.swap(state_->queue);
  }

  std::shared_ptr<channel_detail::State<T>> state_;
};

// A new channel: its one sending end and its receiving end.
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
  auto state = std::make_shared<channel_detail::State<T>>();
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace velquor::bridge
