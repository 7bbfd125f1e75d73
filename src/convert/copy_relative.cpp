#include "convert/copy_relative.h"

#include <vector>

#include "convert/copy_element.h"
#include "xml/xml_node_list.h"

namespace tomil {
namespace {

// Notes the picture elements that copies meet while it lives.
class PictureRecording {
 public:
  explicit PictureRecording(ConversionState& state) : state_(state) {
    state_.PicturesCopied = &pictures_;
  }
  ~PictureRecording() { state_.PicturesCopied = nullptr; }
  PictureRecording(const PictureRecording&) = delete;
  PictureRecording& operator=(const PictureRecording&) = delete;

  std::vector<XmlNode>& Pictures() { return pictures_; }

 private:
  ConversionState& state_;
  std::vector<XmlNode> pictures_;
};

// Copies the person's content node by node, and keeps its bytes unless the copy added a node to
// the source (a picture's file element, or the empty text that reading an empty one's text left in
// it): the copies after it show that node.
void CopyContent(ConversionState& state, OutputElement& target, const IndexedPerson& indexed) {
  const XmlNode& person = indexed.Node;
  const ContentMark mark = target.MarkContent();
  const std::size_t added_before = state.XMLDoc1.AddedCount();
  PictureRecording recording(state);
  XmlNodeList content = person.ChildList();
  for (std::size_t j = 0; j < content.Size(); ++j) {
    CopyElement(state, target, content.At(j), CopyMode::PersonOnly);
  }
  if (state.XMLDoc1.AddedCount() == added_before) {
    state.Relatives.Keep(indexed.Number, target.ContentSince(mark),
                         std::move(recording.Pictures()));
  }
}

// The kept bytes, and the pictures written as the copy would write them: a picture whose file
// holds its bytes still is left alone, one whose file was written over since is written again.
void AppendKept(ConversionState& state, OutputElement& target, const RelativeContents::Kept& kept) {
  target.AppendContent(kept.content);
  for (const XmlNode& picture : kept.pictures) ExtractPicture(state, picture);
}

}  // namespace

void CopyRelative(ConversionState& state, OutputElement target, std::string_view id) {
  // The index answers what a scan of the person list would, and leaves the cursor where a scan
  // would have left it.
  state.SourceCursor = state.Persons.List();
  for (const IndexedPerson& person : state.Persons.Find(id)) {
    if (const RelativeContents::Kept* kept = state.Relatives.Find(person.Number)) {
      AppendKept(state, target, *kept);
    } else {
      CopyContent(state, target, person);
    }
  }
}

}  // namespace tomil
