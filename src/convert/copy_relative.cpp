#include "convert/copy_relative.h"

#include "convert/copy_element.h"
#include "support/xml_node_list.h"

namespace tomil {

void CopyRelative(ConversionState& state, OutputElement target, std::string_view id) {
  // The index answers what a scan of the person list would, and leaves the cursor where a scan
  // would have left it.
  state.SourceCursor = state.Persons.List();
  for (const XmlNode& person : state.Persons.Find(id)) {
    XmlNodeList content = person.ChildList();
    for (std::size_t j = 0; j < content.Size(); ++j) {
      CopyElement(state, target, content.At(j), CopyMode::PersonOnly);
    }
  }
}

}  // namespace tomil
