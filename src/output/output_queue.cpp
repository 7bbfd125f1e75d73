#include "output/output_queue.h"

namespace tomil {
namespace {

// Waking the idle worker costs the submitter a system call and the worker a switch; a batch of
// small jobs (person documents of a few kilobytes) is worth one wake, not one each.
constexpr std::size_t kWakeJobs = 32;
constexpr std::size_t kWakeCost = 1 << 20;
// A submitter waiting for the last jobs releases those that ran in batches of this many.
constexpr std::size_t kReleaseJobs = 256;

}  // namespace

OutputQueue::OutputQueue(std::size_t max_pending_cost)
    : max_pending_cost_(max_pending_cost), worker_([this] { Work(); }) {}

OutputQueue::~OutputQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  job_added_.notify_one();
  worker_.join();
}

void OutputQueue::Submit(std::size_t cost, std::function<void()> job) {
  std::unique_lock lock(mutex_);
  // A job larger than the limit still goes in once the queue is empty.
  const auto has_room = [&] {
    return failure_ || pending_cost_ == 0 || pending_cost_ + cost <= max_pending_cost_;
  };
  if (!has_room()) {
    submitter_waiting_ = true;
    job_added_.notify_one();
    job_done_.wait(lock, has_room);
    submitter_waiting_ = false;
  }
  ThrowIfFailed();
  Add(lock, cost, std::move(job));
}

bool OutputQueue::TrySubmit(std::size_t cost, std::function<void()> job) {
  std::unique_lock lock(mutex_);
  if (failure_ || pending_cost_ + cost > max_pending_cost_) return false;
  Add(lock, cost, std::move(job));
  return true;
}

void OutputQueue::Add(std::unique_lock<std::mutex>& lock, std::size_t cost,
                      std::function<void()> job) {
  jobs_.push_back({cost, std::move(job)});
  pending_cost_ += cost;
  const bool wake = WorthWaking();
  ReleaseFinished(lock);
  if (wake) job_added_.notify_one();
}

// What a job holds (its bytes, its path, the job itself) was allocated on the submitting thread
// and is freed there, outside the lock: memory freed on another thread than the one that took it
// makes both threads wait for the allocator's lock, file after file.
void OutputQueue::ReleaseFinished(std::unique_lock<std::mutex>& lock) {
  std::vector<Job> finished;
  finished.swap(finished_);
  lock.unlock();
}

bool OutputQueue::WorthWaking() const {
  return stopping_ || draining_ || submitter_waiting_ || jobs_.size() >= kWakeJobs ||
         pending_cost_ >= kWakeCost;
}

void OutputQueue::Drain() {
  std::unique_lock lock(mutex_);
  draining_ = true;
  job_added_.notify_one();
  // What has run is released while the rest runs, not all at once after the last job.
  const auto done = [&] { return !running_ && (jobs_.empty() || failure_); };
  while (!done()) {
    job_done_.wait(lock, [&] { return done() || finished_.size() >= kReleaseJobs; });
    ReleaseFinished(lock);
    lock.lock();
  }
  draining_ = false;
  std::exception_ptr failure = failure_;
  ReleaseFinished(lock);
  if (failure) std::rethrow_exception(failure);
}

// A submitter waiting for room is told once half the limit is free again, and one waiting for the
// last jobs once a batch of them can be released, not after every job: each wake costs both threads
// a switch. Emptiness and failure are told at once.
bool OutputQueue::WorthTelling() const {
  return failure_ || jobs_.empty() ||
         (submitter_waiting_ && pending_cost_ <= max_pending_cost_ / 2) ||
         (draining_ && finished_.size() >= kReleaseJobs);
}

void OutputQueue::ThrowIfFailed() {
  if (failure_) std::rethrow_exception(failure_);
}

void OutputQueue::Work() {
  std::unique_lock lock(mutex_);
  // Once woken, the worker runs jobs until none is left, and then waits for a batch again.
  bool batch = false;
  for (;;) {
    if (jobs_.empty()) batch = false;
    job_added_.wait(lock,
                    [&] { return stopping_ || (!jobs_.empty() && (batch || WorthWaking())); });
    if (jobs_.empty()) return;  // stopping
    batch = true;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    running_ = true;
    lock.unlock();
    std::exception_ptr failure;
    try {
      job.work();
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    running_ = false;
    pending_cost_ -= job.cost;
    finished_.push_back(std::move(job));
    if (failure) {
      failure_ = failure;
      jobs_.clear();
      pending_cost_ = 0;
    }
    if (WorthTelling()) job_done_.notify_all();
  }
}

}  // namespace tomil
