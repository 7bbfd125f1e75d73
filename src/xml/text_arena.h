#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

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

  // One block of memory, taken back when the arena goes. A large one is made ready to be written
  // a step at a time, as the texts reach it, so that the memory the arena holds is what it uses.
  class Block {
   public:
    explicit Block(std::size_t size);
    ~Block();
    Block(Block&& other) noexcept;
    Block& operator=(Block&&) = delete;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    char* Data() const { return data_; }
    std::size_t Size() const { return size_; }
    char* ReadyEnd() const { return data_ + ready_; }
    // Makes the first used bytes ready to be written; false when the block is smaller.
    bool MakeReady(std::size_t used);
    // Gives a block that is not large the new size, keeping its bytes; false for a large one.
    bool Resize(std::size_t size);

   private:
    char* data_;
    std::size_t size_;
    std::size_t ready_;
    bool large_;
  };
  std::vector<Block> blocks_;
  char* begin_ = nullptr;  // the text being built ...
  char* end_ = nullptr;    // ... ends here
  char* limit_ = nullptr;  // the end of the last block's ready part
};

}  // namespace tomil
