#include "output/output_queue.h"

#include "base/errors.h"

namespace tomil {
namespace {

// Waking the idle worker costs the submitter a system call and the worker a switch; a batch of
// small jobs is worth one wake (OutputQueue::kWakeJobs), and so is this much of them.
constexpr std::size_t kWakeCost = 1 << 20;
// A submitter waiting for the last jobs releases those that ran in batches of this many.
constexpr std::size_t kReleaseJobs = 256;

}  // namespace

ThreadRole output_thread;

OutputQueue::OutputQueue(std::size_t max_pending_cost, const std::atomic<bool>* stop)
    : max_pending_cost_(max_pending_cost), stop_(stop), worker_([this] { Work(); }) {}

OutputQueue::~OutputQueue() {
  {
    MutexLock lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  job_added_.Signal();
  worker_.join();
}

// A job larger than the limit still goes in once the queue is empty.
bool OutputQueue::HasRoom(std::size_t cost) const {
  return failure_ || pending_cost_ == 0 || pending_cost_ + cost <= max_pending_cost_;
}

// What a job holds (its bytes, its path, the job itself) was allocated on the submitting thread
// and is freed there, outside the lock: memory freed on another thread than the one that took it
// makes both threads wait for the allocator's lock, file after file. So the jobs that have run go
// from finished_ to a vector of the caller's, cleared once the lock is let go.
void OutputQueue::Submit(std::size_t cost, std::function<void()> job) {
  std::vector<Job> finished;
  bool wake = false;
  {
    MutexLock lock(mutex_);
    if (!HasRoom(cost)) {
      submitter_waiting_ = true;
      job_added_.Signal();
      while (!HasRoom(cost)) job_done_.Wait(mutex_);
      submitter_waiting_ = false;
    }
    ThrowIfFailed();
    wake = Add(cost, std::move(job), finished);
  }
  finished.clear();
  if (wake) job_added_.Signal();
}

bool OutputQueue::TrySubmit(std::size_t cost, std::function<void()> job) {
  std::vector<Job> finished;
  bool wake = false;
  {
    MutexLock lock(mutex_);
    if (failure_ || pending_cost_ + cost > max_pending_cost_) return false;
    wake = Add(cost, std::move(job), finished);
  }
  finished.clear();
  if (wake) job_added_.Signal();
  return true;
}

// Queues the job and hands the jobs that have run to finished; whether the worker is worth waking.
bool OutputQueue::Add(std::size_t cost, std::function<void()> job, std::vector<Job>& finished) {
  jobs_.push_back({cost, std::move(job)});
  pending_cost_ += cost;
  finished.swap(finished_);
  return WorthWaking();
}

bool OutputQueue::WorthWaking() const {
  return stopping_ || draining_ || submitter_waiting_ || jobs_.size() >= kWakeJobs ||
         pending_cost_ >= kWakeCost;
}

bool OutputQueue::Behind() const {
  MutexLock lock(mutex_);
  return jobs_.size() > kBehindJobs;
}

bool OutputQueue::Drained() const { return !running_ && (jobs_.empty() || failure_); }

void OutputQueue::Drain() {
  MutexLock lock(mutex_);
  draining_ = true;
  job_added_.Signal();
  // What has run is released while the rest runs, not all at once after the last job.
  std::vector<Job> finished;
  while (!Drained()) {
    while (!Drained() && finished_.size() < kReleaseJobs) job_done_.Wait(mutex_);
    finished.swap(finished_);
    lock.Unlock();
    finished.clear();
    lock.Lock();
  }
  draining_ = false;
  const std::exception_ptr failure = failure_;
  finished.swap(finished_);
  lock.Unlock();
  finished.clear();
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

void OutputQueue::ThrowIfFailed() const {
  if (failure_) std::rethrow_exception(failure_);
}

bool OutputQueue::StopRequested() const { return stop_ != nullptr && *stop_; }

// Drops the jobs not begun, whose captures the submitting thread releases as it does those that
// ran: a dropped job may hold the last of a file begun (a summary written in pieces), whose
// temporary goes with it.
void OutputQueue::Fail(std::exception_ptr failure) {
  failure_ = std::move(failure);
  for (Job& job : jobs_) finished_.push_back(std::move(job));
  jobs_.clear();
  pending_cost_ = 0;
}

// Once woken, the worker runs jobs until none is left (a batch), and then waits for a batch again.
bool OutputQueue::WorthRunning(bool batch) const {
  return !jobs_.empty() && (batch || WorthWaking());
}

void OutputQueue::Work() {
  ThreadRoleScope role(output_thread);
  MutexLock lock(mutex_);
  bool batch = false;
  for (;;) {
    if (jobs_.empty()) batch = false;
    while (!stopping_ && !WorthRunning(batch)) job_added_.Wait(mutex_);
    if (jobs_.empty()) return;  // stopping
    if (StopRequested()) {
      Fail(std::make_exception_ptr(Interrupted()));
      job_done_.SignalAll();
      continue;
    }
    batch = true;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    running_ = true;
    lock.Unlock();
    std::exception_ptr failure;
    try {
      job.work();
    } catch (...) {
      failure = std::current_exception();
    }
    lock.Lock();
    running_ = false;
    pending_cost_ -= job.cost;
    finished_.push_back(std::move(job));
    if (failure) Fail(failure);
    if (WorthTelling()) job_done_.SignalAll();
  }
}

}  // namespace tomil
