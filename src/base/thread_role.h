#pragma once

#include <cassert>

#include "base/thread_annotations.h"

namespace tomil {

// A thread's part in the program (the worker of the output queue, say) as a capability. Data that
// one thread makes and then hands over to another, which alone touches it from then on without a
// lock, is GUARDED_BY the role of that thread, and the functions that touch it REQUIRES it: a call
// from code that does not play the role fails the build. The thread takes the role for the code it
// runs (ThreadRoleScope); code that it reaches through a call the analysis cannot follow (a
// std::function) says it plays it with AssertHeld, which a debug build checks.
class CAPABILITY("thread role") ThreadRole {
 public:
  void AssertHeld() const ASSERT_CAPABILITY(this) { assert(current_ == this); }

 private:
  friend class ThreadRoleScope;
  static inline thread_local const ThreadRole* current_ = nullptr;
};

// The calling thread plays role for the scope's life.
class SCOPED_CAPABILITY ThreadRoleScope {
 public:
  explicit ThreadRoleScope(ThreadRole& role) ACQUIRE(role) : earlier_(ThreadRole::current_) {
    ThreadRole::current_ = &role;
  }
  ~ThreadRoleScope() RELEASE() { ThreadRole::current_ = earlier_; }
  ThreadRoleScope(const ThreadRoleScope&) = delete;
  ThreadRoleScope& operator=(const ThreadRoleScope&) = delete;

 private:
  const ThreadRole* earlier_;
};

}  // namespace tomil
