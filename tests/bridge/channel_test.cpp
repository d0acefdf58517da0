// The channels between the interface and the worker: first in, first out, a send that never
// blocks and is dropped once the receiver is gone, a blocking receive that ends when every sender
// is gone, a draining receive that never blocks, and closing by the receiver.

#include "bridge/channel.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velquor::bridge {
namespace {

TEST(Channel, DeliversInOrderAndNeverBlocksTheReceiverThatDrains) {
  auto [tx, rx] = make_channel<int>();
  EXPECT_EQ(rx.try_recv(), std::nullopt);
  EXPECT_TRUE(rx.drain().empty());
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(tx.send(i));
  EXPECT_EQ(rx.try_recv(), 0);
  EXPECT_EQ(rx.drain(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(rx.try_recv(), std::nullopt);
}

TEST(Channel, ASendToAGoneReceiverIsDroppedAndFreed) {
  auto [tx, rx] = make_channel<std::shared_ptr<int>>();
  auto queued = std::make_shared<int>(1);
  auto late = std::make_shared<int>(2);
  EXPECT_TRUE(tx.send(queued));
  EXPECT_TRUE(tx.connected());
  rx.reset();
  EXPECT_FALSE(tx.connected());
  EXPECT_FALSE(tx.send(late));
  // Neither the queued message nor the refused one is held by the channel any more.
  EXPECT_EQ(queued.use_count(), 1);
  EXPECT_EQ(late.use_count(), 1);
}

TEST(Channel, TheBlockingReceiveEndsOnceEverySenderIsGoneAndTheQueueIsEmpty) {
  auto [tx, rx] = make_channel<std::string>();
  Sender<std::string> copy = tx;
  EXPECT_TRUE(tx.send("a"));
  tx.reset();
  EXPECT_TRUE(copy.send("b"));
  copy.reset();
  // What was sent before the senders went is still delivered.
  EXPECT_EQ(rx.recv(), "a");
  EXPECT_EQ(rx.recv(), "b");
  EXPECT_EQ(rx.recv(), std::nullopt);
}

TEST(Channel, ClosedMeansNothingMoreCanComeNotMerelyThatTheSenderWent) {
  auto [tx, rx] = make_channel<int>();
  EXPECT_FALSE(rx.closed());
  EXPECT_TRUE(tx.send(7));
  tx.reset();
  // The sender is gone but a message still waits: not closed yet.
  EXPECT_FALSE(rx.closed());
  EXPECT_EQ(rx.try_recv(), 7);
  EXPECT_TRUE(rx.closed());
  EXPECT_TRUE(Receiver<int>().closed());
}

TEST(Channel, ClosingHandsOverWhatWasQueuedAndRefusesWhatComesLater) {
  auto [tx, rx] = make_channel<int>();
  EXPECT_TRUE(tx.send(1));
  EXPECT_TRUE(tx.send(2));
  EXPECT_EQ(rx.close(), (std::vector<int>{1, 2}));
  EXPECT_FALSE(tx.connected());
  EXPECT_FALSE(tx.send(3));
  EXPECT_TRUE(rx.drain().empty());
  EXPECT_TRUE(rx.close().empty());
}

TEST(Channel, AnUnconnectedEndSendsNothingAndReceivesNothing) {
  Sender<int> tx;
  Receiver<int> rx;
  EXPECT_FALSE(tx.send(1));
  EXPECT_EQ(rx.recv(), std::nullopt);
  EXPECT_EQ(rx.try_recv(), std::nullopt);
}

TEST(Channel, TheBlockingReceiveWaitsForAnotherThreadsMessages) {
  auto [tx, rx] = make_channel<int>();
  std::vector<int> got;
  std::thread consumer([&rx = rx, &got] {
    while (std::optional<int> v = rx.recv()) got.push_back(*v);
  });
  std::thread producer([tx = std::move(tx)]() mutable {
    for (int i = 0; i < 1000; ++i) tx.send(i);
  });
  producer.join();
  consumer.join();  // ends because the producer's sender went with its thread
  ASSERT_EQ(got.size(), 1000u);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], i);
}

}  // namespace
}  // namespace velquor::bridge
