#include "convert/pictures_written_ahead.h"

#include <cerrno>
#include <string_view>

#include "convert/files_written_here.h"
#include "output/atomic_file.h"
#include "output/output_queue.h"
#include "output/unnamed_file.h"
#include "platform/platform.h"
#include "text/base64.h"
#include "xml/xml_node.h"

namespace tomil {
namespace {

// The whole of a file from its start; false when it cannot be read.
bool ReadWhole(Env& env, int fd, std::string& bytes) {
  platform::FileStamp stamp;
  if (!env.StampOf(fd, stamp) || env.Rewind(fd) != 0) return false;
  bytes.resize(static_cast<std::size_t>(stamp.size));
  for (std::size_t got = 0; got < bytes.size();) {
    const long read = env.Read(fd, bytes.data() + got, bytes.size() - got);
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) return false;
    got += static_cast<std::size_t>(read);
  }
  return true;
}

// What the process may hold open, but for a margin: the output jobs hold one or two files at a
// time, the parse one, the programs a few, the person documents the pass writes itself up to their
// own limit; a job that could open no file would fail the pass.
std::size_t MostOpen() {
  constexpr std::size_t kKeptForOthers = 256 + FilesWrittenHere::kMostWaiting;
  const std::size_t limit = platform::RaiseOpenFileLimit();
  return limit > 2 * kKeptForOthers ? limit - kKeptForOthers : 0;
}

}  // namespace

PicturesWrittenAhead::PicturesWrittenAhead(Env& env, const Folder& folder, bool fresh_folder)
    : env_(env), folder_(folder), enabled_(fresh_folder), most_open_(MostOpen()) {}

PicturesWrittenAhead::~PicturesWrittenAhead() {
  for (const auto& [element, file] : written_) env_.Close(file.fd);
}

ElementEnded PicturesWrittenAhead::Offer(OutputQueue& queue) {
  if (!enabled_) return {};
  return
      [this, &queue](const std::shared_ptr<const SourceStore>& store, SourceStore::Index element) {
        // The copy's own rule: otherwise a picture would only be written by the pass, or written
        // ahead for nothing.
        if (!store->IsPicture(element)) return;
        StoreText text(store, store->FirstChild(element));
        const std::size_t cost = text.Size();
        queue.TrySubmit(cost, [this, text = std::move(text), element] {
          output_thread.AssertHeld();
          WriteAhead(text, element);
        });
      };
}

// Any failure here only means that the pass writes the picture itself, and reports what fails then.
void PicturesWrittenAhead::WriteAhead(const StoreText& text, SourceStore::Index element) {
  if (gave_up_ || written_.size() >= most_open_) return;
  UnnamedFile file = UnnamedFile::Create(env_, folder_);
  if (!file) {
    gave_up_ = true;  // no unnamed files here: none of the others would do better
    return;
  }
  try {
    std::string base64;
    const Bytes bytes = DecodeBase64(text.Read(base64));
    if (!file.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
      return;
    }
  } catch (...) {
    return;
  }
  // Its stamp is taken now, while the output thread waits for the parse anyway.
  Written written{.fd = -1, .stamp = {}};
  if (!env_.StampOf(file.Descriptor(), written.stamp)) written.stamp = {};
  written.fd = file.Release();
  written_.emplace(XmlNode::IdentityOf(element), written);
}

std::optional<FilePutInPlace> PicturesWrittenAhead::PutInPlace(std::uint64_t element,
                                                               const std::string& name) {
  const auto found = written_.find(element);
  if (found == written_.end()) return std::nullopt;
  const int fd = found->second.fd;
  FilePutInPlace put{.written = true, .stamp = found->second.stamp};
  written_.erase(found);
  Env& files = env_;
  if (files.Link(fd, folder_, name) == 0) {
    if (files.Close(fd) == 0) return put;
    files.Remove(folder_, name);  // the bytes may not all be there: the pass writes them anew
    return std::nullopt;
  }
  // Something is there already (another picture of that name, say): the bytes go through the
  // comparison and replacement any file goes through, read back instead of decoded again.
  std::string bytes;
  const bool read = errno == EEXIST && ReadWhole(files, fd, bytes);
  files.Close(fd);
  if (!read) return std::nullopt;
  return WriteFileAtomically(files, folder_, name, bytes);
}

}  // namespace tomil
