#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

#include "base/mutex.h"
#include "base/thread_role.h"

namespace tomil {

// Runs output jobs (writing files) on one worker thread, in the order they were submitted, while
// the submitting thread goes on converting. The first job that fails stops the queue: the jobs
// after it are dropped, so the disk ends exactly as if every job had run in turn and the run had
// stopped at that failure, and the failure is thrown to the submitter at its next Submit or Drain.
// What a job holds is released on the submitting thread, at its next Submit or Drain.
//
// A stop request (the run's stop flag, which a signal handler or the window sets and nobody can
// wake a thread from) is looked at before every job: the job that runs is finished, every job not
// begun is dropped, as a failure drops them, and Submit and Drain throw Interrupted. The disk then
// ends as if the run had stopped after the last job that ran.
//
// A job runs as output_thread (below): what the jobs alone touch may say so in its type.
class OutputQueue {
 public:
  // Submit waits while more than max_pending_cost of submitted work is still waiting. stop, where
  // given, outlives the queue.
  explicit OutputQueue(std::size_t max_pending_cost, const std::atomic<bool>* stop = nullptr);
  // Drops the jobs not yet started and waits for the one running.
  ~OutputQueue() EXCLUDES(mutex_);
  OutputQueue(const OutputQueue&) = delete;
  OutputQueue& operator=(const OutputQueue&) = delete;

  // Queues job, whose cost (its bytes, say) counts against the limit until it has run. Throws the
  // failure of an earlier job, if any.
  void Submit(std::size_t cost, std::function<void()> job) EXCLUDES(mutex_);

  // Queues job only where it fits under the limit at once and no job has failed; never waits.
  // Whether it was queued.
  bool TrySubmit(std::size_t cost, std::function<void()> job) EXCLUDES(mutex_);

  // Whether more than kBehindJobs wait: it is busy, and falling behind the submitter, who may do
  // part of the next job's work itself.
  bool Behind() const EXCLUDES(mutex_);

  // Jobs that the idle worker is woken for at once (small ones: person documents of a few
  // kilobytes are worth one wake a batch, not one each).
  static constexpr std::size_t kWakeJobs = 32;
  // More than one batch waiting twice over is falling behind.
  static constexpr std::size_t kBehindJobs = 2 * kWakeJobs;

  // Waits until every submitted job has run, or was dropped; throws the first failure (or
  // Interrupted, where a stop dropped jobs), if any.
  void Drain() EXCLUDES(mutex_);

 private:
  struct Job {
    std::size_t cost;
    std::function<void()> work;
  };
  bool Add(std::size_t cost, std::function<void()> job, std::vector<Job>& finished)
      REQUIRES(mutex_);
  void Work() EXCLUDES(mutex_);
  void ThrowIfFailed() const REQUIRES(mutex_);
  bool StopRequested() const;
  void Fail(std::exception_ptr failure) REQUIRES(mutex_);
  bool HasRoom(std::size_t cost) const REQUIRES(mutex_);
  bool Drained() const REQUIRES(mutex_);
  bool WorthRunning(bool batch) const REQUIRES(mutex_);
  bool WorthWaking() const REQUIRES(mutex_);
  bool WorthTelling() const REQUIRES(mutex_);

  const std::size_t max_pending_cost_;
  const std::atomic<bool>* const stop_;
  mutable Mutex mutex_;
  CondVar job_added_;
  CondVar job_done_;
  std::deque<Job> jobs_ GUARDED_BY(mutex_);
  // Jobs that have run, whose captures the submitting thread releases, outside the lock.
  std::vector<Job> finished_ GUARDED_BY(mutex_);
  std::size_t pending_cost_ GUARDED_BY(mutex_) = 0;
  bool running_ GUARDED_BY(mutex_) = false;
  bool stopping_ GUARDED_BY(mutex_) = false;
  bool draining_ GUARDED_BY(mutex_) = false;
  bool submitter_waiting_ GUARDED_BY(mutex_) = false;
  std::exception_ptr failure_ GUARDED_BY(mutex_);
  // Started by the constructor and joined by the destructor, on the submitting thread.
  std::thread worker_;
};

// The worker thread of an output queue, while it runs a job. What a thread makes and hands to the
// jobs, which alone touch it from then on without a lock, is GUARDED_BY(output_thread), and the
// functions that touch it REQUIRES(output_thread). A job's code, which the queue calls through a
// std::function the analysis cannot follow, says where it runs with output_thread.AssertHeld().
// One role for the workers of every queue: it tells the output thread from the others, not one
// queue's worker from another's.
extern ThreadRole output_thread;

}  // namespace tomil
