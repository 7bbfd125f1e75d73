#include "support/memory_tuning.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <regex>
#include <string>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnAllocator = true;  // the sanitizer's allocator has no heap to reserve
#else
constexpr bool kOwnAllocator = false;
#endif

bool HugePagesOnRequest() {
  std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string line;
  return std::getline(setting, line) && line.find("[never]") == std::string::npos;
}

// Whether a part of the process's heap is marked for huge pages (the mark splits the heap's
// mapping in two when the heap held something before).
bool HeapHasHugePages() {
  static const std::regex kMappingHeader("^[0-9a-f]+-[0-9a-f]+ ");
  std::ifstream maps("/proc/self/smaps");
  std::string line;
  bool in_heap = false;
  while (std::getline(maps, line)) {
    if (std::regex_search(line, kMappingHeader)) in_heap = line.ends_with("[heap]");
    if (in_heap && line.rfind("VmFlags:", 0) == 0 && line.find(" hg") != std::string::npos) {
      return true;
    }
  }
  return false;
}

// The reservation only pays off if the heap really is marked for huge pages; a compiler that drops
// the probing allocation, or a heap that does not grow, would silently lose it.
TEST(MemoryTuningTest, MarksTheHeapForHugePages) {
  if (kOwnAllocator || !HugePagesOnRequest()) GTEST_SKIP() << "no huge pages to ask for here";
  tomil::TuneAllocatorForConversion();
  EXPECT_TRUE(HeapHasHugePages());
}

// Resident memory of this process in bytes, as the kernel counts it.
long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// The parse's memory is faulted in ahead of it, and not at all once the parse is over.
TEST(MemoryTuningTest, PrefaultsTheHeapTopUntilStopped) {
  if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator has no heap to prefault";
  tomil::TuneAllocatorForConversion();
  constexpr long kBytes = 64 << 20;
  const std::atomic<bool> stopped(true);
  long before = ResidentBytes();
  tomil::PrefaultHeap(kBytes, stopped);
  EXPECT_LT(ResidentBytes() - before, kBytes / 4);

  const std::atomic<bool> running(false);
  before = ResidentBytes();
  tomil::PrefaultHeap(kBytes, running);
  EXPECT_GE(ResidentBytes() - before, kBytes * 3 / 4);
}

}  // namespace
