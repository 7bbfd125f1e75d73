// The output queue must leave the disk as running its jobs in turn would: in order, stopping at
// the first failure, which reaches the submitter, or at a stop request, after the job that runs.

#include "output/output_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"

namespace tomil {
namespace {

TEST(OutputQueue, RunsJobsInOrderOnAnotherThread) {
  std::vector<int> done;
  std::thread::id worker;
  {
    OutputQueue queue(1 << 20);
    for (int i = 0; i < 100; ++i) {
      queue.Submit(10, [&, i] {
        done.push_back(i);
        worker = std::this_thread::get_id();
      });
    }
    queue.Drain();
    ASSERT_EQ(done.size(), 100u);
  }
  for (int i = 0; i < 100; ++i) EXPECT_EQ(done[static_cast<std::size_t>(i)], i);
  EXPECT_NE(worker, std::this_thread::get_id());
}

// Notes the thread that destroys it, as the last of its copies.
class ReleaseWitness {
 public:
  explicit ReleaseWitness(std::vector<std::thread::id>& released)
      : released_(std::make_shared<Note>(released)) {}

 private:
  struct Note {
    explicit Note(std::vector<std::thread::id>& threads) : released(threads) {}
    ~Note() { released.push_back(std::this_thread::get_id()); }
    std::vector<std::thread::id>& released;
  };
  std::shared_ptr<Note> released_;
};

// What a job holds was allocated by the submitter and is released there, by a later Submit or
// by Drain, not by the worker that ran it.
TEST(OutputQueue, WhatAJobHoldsIsReleasedOnTheSubmittingThread) {
  std::vector<std::thread::id> released;
  OutputQueue queue(1 << 20);
  for (int i = 0; i < 100; ++i) queue.Submit(1, [witness = ReleaseWitness(released)] {});
  queue.Drain();
  ASSERT_EQ(released.size(), 100u);
  for (const std::thread::id id : released) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(OutputQueue, FirstFailureDropsLaterJobsAndReachesSubmitAndDrain) {
  OutputQueue queue(1 << 20);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::vector<int> done;
  queue.Submit(1, [&] { released.wait(); });  // holds the later jobs back until all are queued
  queue.Submit(1, [&] { done.push_back(1); });
  queue.Submit(1, [] { throw FileError("cannot write a: disk full"); });
  queue.Submit(1, [&] { done.push_back(3); });
  release.set_value();

  EXPECT_THROW(
      {
        try {
          queue.Drain();
        } catch (const FileError& error) {
          EXPECT_STREQ(error.what(), "cannot write a: disk full");
          throw;
        }
      },
      FileError);
  EXPECT_EQ(done, std::vector<int>{1});
  EXPECT_THROW(queue.Submit(1, [&] { done.push_back(4); }), FileError);
  EXPECT_THROW(queue.Drain(), FileError);
  EXPECT_EQ(done, std::vector<int>{1});
}

// A stop while jobs wait: the job that runs is finished, no later one begins (nor one submitted
// after), and Submit and Drain tell the stop; what the dropped jobs hold is released on the
// submitting thread, as any job's.
TEST(OutputQueue, StopFinishesTheJobThatRunsAndDropsTheOthers) {
  std::atomic<bool> stop{false};
  std::vector<std::thread::id> released;
  std::vector<int> done;
  {
    OutputQueue queue(1 << 20, &stop);
    std::promise<void> started;
    queue.Submit(1, [&] {
      started.set_value();
      while (!stop) std::this_thread::yield();  // held until the stop comes
      done.push_back(0);
    });
    for (int i = 1; i < 100; ++i) {
      queue.Submit(1, [&done, i, witness = ReleaseWitness(released)] { done.push_back(i); });
    }
    started.get_future().wait();
    stop = true;

    EXPECT_THROW(queue.Drain(), Interrupted);
    EXPECT_THROW(queue.Submit(1, [&] { done.push_back(100); }), Interrupted);
    EXPECT_FALSE(queue.TrySubmit(1, [&] { done.push_back(101); }));
    EXPECT_THROW(queue.Drain(), Interrupted);
  }
  EXPECT_EQ(done, std::vector<int>{0});
  ASSERT_EQ(released.size(), 99u);
  for (const std::thread::id id : released) EXPECT_EQ(id, std::this_thread::get_id());
}

// A failure before the stop is what the submitter is told: it came first.
TEST(OutputQueue, FailureBeforeAStopIsTheOneTold) {
  std::atomic<bool> stop{false};
  OutputQueue queue(1 << 20, &stop);
  queue.Submit(1, [&] {
    stop = true;
    throw FileError("cannot write a: disk full");
  });
  EXPECT_THROW(queue.Drain(), FileError);
}

// A Submit that finds no room wakes the worker (which would otherwise wait for a batch, and the
// submitter with it) and returns only once the job before has run. The first job, one small job
// alone, is not worth waking the worker for, so that it begins only once the second submitter
// waits; it goes on only once it has begun, so that the second Submit surely finds no room.
TEST(OutputQueue, SubmitWaitsWhileTooMuchIsPendingAndTakesAnOversizedJobAlone) {
  constexpr std::size_t kLimit = 100;
  constexpr std::size_t kMoreThanHalf = kLimit / 2 + 1;
  OutputQueue queue(kLimit);
  std::promise<void> started;
  std::future<void> first_started = started.get_future();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> first_done{false};
  std::atomic<int> done{0};
  queue.Submit(kMoreThanHalf, [&] {
    started.set_value();
    released.wait();
    first_done = true;
    ++done;
  });
  EXPECT_FALSE(queue.TrySubmit(kMoreThanHalf, [&] { ++done; })) << "no room for a second one";
  auto second = std::async(std::launch::async, [&] {
    queue.Submit(kMoreThanHalf, [&] { ++done; });
    return first_done.load();
  });
  ASSERT_EQ(first_started.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "the first job never began: the second Submit went in without waiting for room, or "
         "waited leaving the worker asleep";
  release.set_value();
  EXPECT_TRUE(second.get()) << "the second job went in before the first had run";
  // Larger than the limit: runs once the queue is empty.
  queue.Submit(10 * kLimit, [&] { ++done; });
  queue.Drain();
  EXPECT_EQ(done, 3);
}

// Behind tells the submitter that more jobs wait than the worker is known to keep up with.
TEST(OutputQueue, IsBehindOnlyWhileMoreThanItsLimitOfJobsWait) {
  OutputQueue queue(1 << 20);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> started;
  queue.Submit(1, [&] {
    started.set_value();
    released.wait();
  });
  for (std::size_t i = 0; i < OutputQueue::kBehindJobs; ++i) queue.Submit(1, [] {});
  started.get_future().wait();  // the first job runs; kBehindJobs wait
  EXPECT_FALSE(queue.Behind());
  queue.Submit(1, [] {});
  EXPECT_TRUE(queue.Behind());
  release.set_value();
  queue.Drain();
  EXPECT_FALSE(queue.Behind());
}

// What the jobs alone touch requires output_thread: the worker holds it for the jobs it runs, and
// code outside a job that claims it fails at once (a debug build checks the claim).
TEST(OutputQueue, JobsAloneRunAsTheOutputThread) {
#ifdef NDEBUG
  GTEST_SKIP() << "the claim is checked in debug builds only";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  bool ran = false;
  OutputQueue queue(1 << 20);
  queue.Submit(1, [&ran] {
    output_thread.AssertHeld();
    ran = true;
  });
  queue.Drain();
  EXPECT_TRUE(ran);
  EXPECT_DEATH(output_thread.AssertHeld(), "current_ == this");
#endif
}

}  // namespace
}  // namespace tomil
