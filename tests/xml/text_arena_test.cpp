// The arena's one promise: a text, once sealed, keeps its place and its bytes for the arena's
// life, however the texts after it make the arena grow.

#include "xml/text_arena.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tomil {
namespace {

// Bytes that tell texts, and places within a text, apart.
char ByteOf(std::size_t text, std::size_t position) {
  return static_cast<char>('!' + (text * 31 + position) % 90);
}

struct Built {
  std::string_view view;
  std::size_t text;
};

// Builds text number text of size bytes in pieces of at most piece bytes.
std::string_view Build(TextArena& arena, std::size_t text, std::size_t size, std::size_t piece) {
  std::string chunk;
  for (std::size_t done = 0; done < size; done += chunk.size()) {
    chunk.clear();
    for (std::size_t k = done; k < size && k < done + piece; ++k) chunk += ByteOf(text, k);
    arena.Append(chunk);
  }
  return arena.Seal();
}

TEST(TextArenaTest, SealedTextsKeepTheirBytesWhileTheArenaGrows) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // size, piece: small texts, texts across the first blocks' ends, texts across the steps in
  // which large blocks are readied, one outgrowing a large block piece by piece, one longer than
  // the largest block (a block of its own, grown in place), and small ones after it.
  const std::vector<std::pair<std::size_t, std::size_t>> texts = {{1, 1},
                                                                  {100, 7},
                                                                  {(64 << 10) - 1, 4000},
                                                                  {70 << 10, 4000},
                                                                  {kMiB, 300},
                                                                  {2 * kMiB, 4000},
                                                                  {3 * kMiB - 5, 65536},
                                                                  {21 * kMiB, 4000},
                                                                  {40 * kMiB, kMiB},
                                                                  {10, 10},
                                                                  {5 * kMiB, 4000},
                                                                  {1, 1}};
  TextArena arena;
  std::vector<Built> built;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    built.push_back({Build(arena, k, texts[k].first, texts[k].second), k});
    if (k % 3 == 0) {  // a text begun and dropped leaves those before it as they were
      arena.Append(std::string(3 * kMiB, '#'));
      arena.Discard();
    }
  }
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const std::string_view view = built[k].view;
    ASSERT_EQ(view.size(), texts[k].first) << "text " << k;
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < view.size(); ++i) wrong += view[i] != ByteOf(k, i);
    EXPECT_EQ(wrong, 0u) << "text " << k;
  }
}

TEST(TextArenaTest, DiscardedTextLeavesItsRoomToTheNext) {
  TextArena arena;
  arena.Append("kept");
  const std::string_view kept = arena.Seal();
  arena.Append("dropped");
  EXPECT_EQ(arena.Pending(), "dropped");
  arena.Discard();
  EXPECT_EQ(arena.Pending(), "");
  arena.Append("next");
  const std::string_view next = arena.Seal();
  EXPECT_EQ(kept, "kept");
  EXPECT_EQ(next, "next");
  EXPECT_EQ(next.data(), kept.data() + kept.size());
}

}  // namespace
}  // namespace tomil
