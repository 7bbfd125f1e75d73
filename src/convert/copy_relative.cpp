#include "convert/copy_relative.h"

#include <vector>

#include "convert/copy_element.h"
#include "xml/xml_node_list.h"

namespace tomil {
namespace {

// Copies the person's content node by node, and keeps its bytes unless the copy added a node to
// the source (a picture's file element, or the empty text that reading an empty one's text left in
// it): the copies after it show that node.
void CopyContent(ConversionState& state, Pass& pass, OutputElement& target,
                 const IndexedPerson& indexed) {
  const XmlNode& person = indexed.Node;
  const ContentMark mark = target.MarkContent();
  const std::size_t added_before = state.XMLDoc1.AddedCount();
  std::vector<XmlNode> pictures;
  XmlNodeList content = person.ChildList();
  for (std::size_t j = 0; j < content.Size(); ++j) {
    CopyElement(state, pass, target, content.At(j), CopyMode::PersonOnly, &pictures);
  }
  if (state.XMLDoc1.AddedCount() == added_before) {
    pass.Relatives.Keep(indexed.Number, target.ContentSince(mark), std::move(pictures));
  }
}

// The kept bytes, and the pictures written as the copy would write them: a picture whose file
// holds its bytes still is left alone, one whose file was written over since is written again.
void AppendKept(const ConversionState& state, Pass& pass, OutputElement& target,
                const RelativeContents::Kept& kept) {
  target.AppendContent(kept.content);
  for (const XmlNode& picture : kept.pictures) ExtractPicture(state, pass, picture);
}

}  // namespace

void CopyRelative(ConversionState& state, Pass& pass, OutputElement target, std::string_view id) {
  // The index answers what a scan of the person list would.
  for (const IndexedPerson& person : pass.Persons.Find(id)) {
    if (const RelativeContents::Kept* kept = pass.Relatives.Find(person.Number)) {
      AppendKept(state, pass, target, *kept);
    } else {
      CopyContent(state, pass, target, person);
    }
  }
}

}  // namespace tomil
