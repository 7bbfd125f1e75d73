#include "convert/copy_relative.h"

#include "convert/copy_element.h"
#include "support/xml_node_list.h"

namespace tomil {
namespace {

// Copies the person's content node by node, and keeps its bytes when the copy did nothing else.
void CopyContent(ConversionState& state, OutputElement& target, const XmlNode& person) {
  const ContentMark mark = target.MarkContent();
  const std::uint64_t pictures_before = state.PictureLeavesMet;
  XmlNodeList content = person.ChildList();
  for (std::size_t j = 0; j < content.Size(); ++j) {
    CopyElement(state, target, content.At(j), CopyMode::PersonOnly);
  }
  if (state.PictureLeavesMet == pictures_before) {
    state.Relatives.Keep(person.Identity(), target.ContentSince(mark));
  }
}

}  // namespace

void CopyRelative(ConversionState& state, OutputElement target, std::string_view id) {
  // The index answers what a scan of the person list would, and leaves the cursor where a scan
  // would have left it.
  state.SourceCursor = state.Persons.List();
  for (const XmlNode& person : state.Persons.Find(id)) {
    if (const std::string* kept = state.Relatives.Find(person.Identity())) {
      target.AppendContent(*kept);
    } else {
      CopyContent(state, target, person);
    }
  }
}

}  // namespace tomil
