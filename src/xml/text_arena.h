#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "xml/memory_block.h"

namespace tomil {

// The texts of a parsed source, in a few large blocks: one allocation per block instead of one
// per text. A text is built piece by piece as the parser delivers it and never moves once it is
// complete, so a view of it stays valid for the arena's life, on any thread.
class TextArena {
 public:
  TextArena() = default;
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;
  TextArena(TextArena&&) noexcept = default;
  TextArena& operator=(TextArena&&) noexcept = default;

  // Adds a piece to the text being built.
  void Append(std::string_view piece);
  std::string_view Pending() const { return {begin_, static_cast<std::size_t>(end_ - begin_)}; }

  // Completes the text being built and returns it; the next piece starts a new text.
  std::string_view Seal();
  // Forgets the text being built; its room is used again.
  void Discard() { end_ = begin_; }

 private:
  void Grow(std::size_t needed);

  std::vector<MemoryBlock> blocks_;
  char* begin_ = nullptr;  // the text being built ...
  char* end_ = nullptr;    // ... ends here
  char* limit_ = nullptr;  // the end of the last block's ready part
};

}  // namespace tomil
