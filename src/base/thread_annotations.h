#pragma once

// Thread rules the compiler checks: with Clang and -Wthread-safety, a read of data GUARDED_BY a
// capability (a Mutex, a ThreadRole) without holding it, or a call of a function that REQUIRES one
// it does not hold, fails the build. Other compilers see nothing.

#if defined(__clang__)
#define TOMIL_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define TOMIL_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) TOMIL_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY TOMIL_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) TOMIL_THREAD_ANNOTATION(guarded_by(x))
#define REQUIRES(...) TOMIL_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) TOMIL_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) TOMIL_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) TOMIL_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) TOMIL_THREAD_ANNOTATION(assert_capability(x))
// For a read that the analysis cannot see is safe (one after the other thread is done), and
// which says why where it stands.
#define NO_THREAD_SAFETY_ANALYSIS TOMIL_THREAD_ANNOTATION(no_thread_safety_analysis)
