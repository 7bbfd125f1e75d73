#include "support/output_queue.h"

namespace tomil {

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
  job_done_.wait(lock, [&] {
    return failure_ || pending_cost_ == 0 || pending_cost_ + cost <= max_pending_cost_;
  });
  ThrowIfFailed();
  jobs_.push_back({cost, std::move(job)});
  pending_cost_ += cost;
  lock.unlock();
  job_added_.notify_one();
}

void OutputQueue::Drain() {
  std::unique_lock lock(mutex_);
  job_done_.wait(lock, [&] { return !running_ && (jobs_.empty() || failure_); });
  ThrowIfFailed();
}

void OutputQueue::ThrowIfFailed() {
  if (failure_) std::rethrow_exception(failure_);
}

void OutputQueue::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    job_added_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping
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
    const std::size_t cost = job.cost;
    job = Job{};  // whatever the job held is released outside the lock
    lock.lock();
    running_ = false;
    pending_cost_ -= cost;
    if (failure) {
      failure_ = failure;
      jobs_.clear();
      pending_cost_ = 0;
    }
    job_done_.notify_all();
  }
}

}  // namespace tomil
