#include "convert/written_files.h"

#include <utility>

#include "platform/platform.h"

namespace tomil {

std::string WrittenFiles::Key(std::string_view name) { return platform::FileNameKey(name); }

std::string_view WrittenFiles::NameOf(const File& file) {
  if (file.name_size == 0) return KeyOf(file);
  return {file.texts + file.key_size, file.name_size};
}

FileWriter WrittenFiles::WriterOf(const File& file) const {
  FileWriter writer;
  writer.kind = file.kind;
  writer.position = file.position;
  writer.id.assign(file.texts + file.key_size + file.name_size, file.id_size);
  if (file.picture != kNoPicture) writer.picture = pictures_[file.picture];
  writer.name = NameOf(file);
  return writer;
}

WrittenFiles::File WrittenFiles::Hold(std::string_view key, const FileWriter& writer) {
  File file;
  texts_.Append(key);
  if (writer.name != key) texts_.Append(writer.name);
  texts_.Append(writer.id);
  file.texts = texts_.Seal().data();
  file.key_size = static_cast<std::uint32_t>(key.size());
  file.name_size = writer.name == key ? 0 : static_cast<std::uint32_t>(writer.name.size());
  file.id_size = static_cast<std::uint32_t>(writer.id.size());
  file.position = static_cast<std::uint32_t>(writer.position);
  file.kind = writer.kind;
  if (!writer.picture.IsNone()) {
    file.picture = static_cast<std::uint32_t>(pictures_.size());
    pictures_.push_back(writer.picture);
  }
  return file;
}

std::size_t WrittenFiles::SlotOf(std::string_view key) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash_(key) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t number = slots_[slot];
    if (number == kEmpty || KeyOf(files_[number]) == key) return slot;
  }
}

std::uint32_t WrittenFiles::Slot(std::string_view key) const {
  return slots_.empty() ? kEmpty : slots_[SlotOf(key)];
}

void WrittenFiles::Grow(std::size_t capacity) {
  std::size_t size = 16;
  while (size < 2 * capacity) size *= 2;
  if (size <= slots_.size()) return;
  slots_.assign(size, kEmpty);
  for (std::uint32_t number = 0; number < files_.size(); ++number) {
    slots_[SlotOf(KeyOf(files_[number]))] = number;
  }
}

void WrittenFiles::Reserve(std::size_t files) {
  files_.reserve(files);
  Grow(files);
}

std::optional<FileWriter> WrittenFiles::Note(const FileWriter& writer, std::string_view file) {
  const std::string key = Key(file);
  Grow(files_.size() + 1);
  const std::size_t slot = SlotOf(key);
  const std::uint32_t number = slots_[slot];
  if (number != kEmpty) {
    FileWriter earlier = WriterOf(files_[number]);
    files_[number] = Hold(key, writer);
    last_noted_ = number;
    return earlier;
  }
  files_.push_back(Hold(key, writer));
  last_noted_ = static_cast<std::uint32_t>(files_.size() - 1);
  slots_[slot] = last_noted_;
  return std::nullopt;
}

std::optional<FileWriter> WrittenFiles::Find(std::string_view name) const {
  const std::uint32_t number = Slot(Key(name));
  if (number == kEmpty) return std::nullopt;
  return WriterOf(files_[number]);
}

std::vector<std::string_view> WrittenFiles::Names() const {
  std::vector<std::string_view> names;
  names.reserve(files_.size());
  for (const File& file : files_) names.push_back(NameOf(file));
  return names;
}

}  // namespace tomil
