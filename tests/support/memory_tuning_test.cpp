#include "support/memory_tuning.h"

#include <gtest/gtest.h>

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

}  // namespace
