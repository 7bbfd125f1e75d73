#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tomil {

// Runs output jobs (writing files) on one worker thread, in the order they were submitted, while
// the submitting thread goes on converting. The first job that fails stops the queue: the jobs
// after it are dropped, so the disk ends exactly as if every job had run in turn and the run had
// stopped at that failure, and the failure is thrown to the submitter at its next Submit or Drain.
// What a job holds is released on the submitting thread, at its next Submit or Drain.
class OutputQueue {
 public:
  // Submit waits while more than max_pending_cost of submitted work is still waiting.
  explicit OutputQueue(std::size_t max_pending_cost);
  // Drops the jobs not yet started and waits for the one running.
  ~OutputQueue();
  OutputQueue(const OutputQueue&) = delete;
  OutputQueue& operator=(const OutputQueue&) = delete;

  // Queues job, whose cost (its bytes, say) counts against the limit until it has run. Throws the
  // failure of an earlier job, if any.
  void Submit(std::size_t cost, std::function<void()> job);

  // Queues job only where it fits under the limit at once and no job has failed; never waits.
  // Whether it was queued.
  bool TrySubmit(std::size_t cost, std::function<void()> job);

  // Waits until every submitted job has run; throws the first failure, if any.
  void Drain();

 private:
  struct Job {
    std::size_t cost;
    std::function<void()> work;
  };
  void Add(std::unique_lock<std::mutex>& lock, std::size_t cost, std::function<void()> job);
  void ReleaseFinished(std::unique_lock<std::mutex>& lock);
  void Work();
  void ThrowIfFailed();
  bool WorthWaking() const;
  bool WorthTelling() const;

  const std::size_t max_pending_cost_;
  std::mutex mutex_;
  std::condition_variable job_added_;
  std::condition_variable job_done_;
  std::deque<Job> jobs_;
  // Jobs that have run, whose captures the submitting thread releases (ReleaseFinished).
  std::vector<Job> finished_;
  std::size_t pending_cost_ = 0;
  bool running_ = false;
  bool stopping_ = false;
  bool draining_ = false;
  bool submitter_waiting_ = false;
  std::exception_ptr failure_;
  std::thread worker_;
};

}  // namespace tomil
