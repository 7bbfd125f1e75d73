#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/keyed_hash.h"
#include "convert/file_writer.h"
#include "xml/text_arena.h"
#include "xml/xml_node.h"

namespace tomil {

// The files a pass put on the disk and who wrote each last, by their names in the output folder as
// the platform tells names apart. A pass of a large tree writes a file a person, millions of them:
// the names and ids are held in one arena, a file is a few numbers, and the table that finds them
// holds numbers too, since a node of a standard map for each took more than the file's own entry.
class WrittenFiles {
 public:
  WrittenFiles() = default;
  WrittenFiles(WrittenFiles&&) noexcept = default;
  WrittenFiles& operator=(WrittenFiles&&) noexcept = default;

  // Notes writer as the last writer of the file named file (the name writer wrote, or where the
  // platform found another file under that name, that file's own name); returns the writer before
  // it, if there was one.
  std::optional<FileWriter> Note(const FileWriter& writer, std::string_view file);
  std::optional<FileWriter> Note(const FileWriter& writer) { return Note(writer, writer.name); }
  // The number of the file noted last: files are numbered from 0 in the order in which they were
  // first noted, the order of Names().
  std::uint32_t LastNoted() const { return last_noted_; }
  // The last writer of the file named name (as the platform tells names apart), if any.
  std::optional<FileWriter> Find(std::string_view name) const;
  bool Contains(std::string_view name) const { return Slot(Key(name)) != kEmpty; }
  std::size_t Size() const { return files_.size(); }
  // Makes room for files without growing again.
  void Reserve(std::size_t files);
  // Every file's name as its last writer wrote it, held here.
  std::vector<std::string_view> Names() const;

 private:
  static constexpr std::uint32_t kEmpty = ~std::uint32_t{0};
  static constexpr std::uint32_t kNoPicture = ~std::uint32_t{0};

  // Its key (the name as the platform tells names apart), its name as written where that differs,
  // then its writer's id, one after another in the arena.
  struct File {
    const char* texts = nullptr;
    std::uint32_t key_size = 0;
    std::uint32_t name_size = 0;  // 0: the name is the key
    std::uint32_t id_size = 0;
    std::uint32_t position = 0;
    std::uint32_t picture = kNoPicture;  // in pictures_
    FileWriter::Kind kind = FileWriter::Kind::Summary;
  };

  static std::string Key(std::string_view name);
  static std::string_view KeyOf(const File& file) { return {file.texts, file.key_size}; }
  static std::string_view NameOf(const File& file);
  FileWriter WriterOf(const File& file) const;
  File Hold(std::string_view key, const FileWriter& writer);
  // The number of the file whose key is key in files_, or kEmpty.
  std::uint32_t Slot(std::string_view key) const;
  // Where key's file is in slots_, or the free slot where it would go.
  std::size_t SlotOf(std::string_view key) const;
  void Grow(std::size_t capacity);

  std::vector<File> files_;
  std::vector<XmlNode> pictures_;
  // Open addressing: a file's number at its key's hash, or at the first free slot after it; at
  // most half full, so that a search ends soon. The names are made from the source's ids and
  // picture names: hashed under the process's key, no source can pile them up in one run of slots.
  std::vector<std::uint32_t> slots_;
  KeyedHash hash_;
  TextArena texts_;
  std::uint32_t last_noted_ = kEmpty;
};

}  // namespace tomil
