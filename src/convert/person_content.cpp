#include "convert/person_content.h"

#include "base/errors.h"
#include "base/translation.h"
#include "convert/copy_element.h"
#include "convert/copy_relative.h"
#include "xml/xml_node_list.h"

namespace tomil {
namespace {

bool IsElementNamed(const XmlNode& node, std::string_view name) {
  return node.Kind() == NodeKind::Element && node.BaseName() == name;
}

// A reference names its relative by the value of its first attribute, whatever that is called.
std::string ReferencedId(const XmlNode& reference) {
  XmlNodeList attributes = reference.AttributeList();
  if (attributes.Size() == 0) {
    throw XmlError(Format(Translate("the reference <%s> has no attribute to take the id from"),
                          reference.BaseName()));
  }
  return attributes.At(0).ReadText();
}

OutputElement AppendBlock(OutputElement& parent, std::string_view name, const std::string& id) {
  OutputElement block = parent.AppendElement(name);
  block.WriteAttribute("id", id);
  return block;
}

void AddParentBlock(ConversionState& state, Pass& pass) {
  const std::string id = ReferencedId(state.SourceChild);
  state.RelativeBlock = AppendBlock(state.PersonRoot, "parent", id);
  CopyRelative(state, pass, state.RelativeBlock, id);
}

// A spouse block holds the spouse's content (unless the id is empty), then a child block for each
// child listed under the spouse, and person-only copies of anything else listed there.
void AddSpouseBlock(ConversionState& state, Pass& pass) {
  const std::string id = ReferencedId(state.SourceChild);
  state.RelativeBlock = AppendBlock(state.PersonRoot, "spouse", id);
  if (!id.empty()) CopyRelative(state, pass, state.RelativeBlock, id);
  XmlNodeList listed = state.SourceChild.ChildList();
  for (std::size_t k = 0; k < listed.Size(); ++k) {
    XmlNode node = listed.At(k);
    if (IsElementNamed(node, "child")) {
      const std::string child_id = ReferencedId(node);
      state.ChildBlock = AppendBlock(state.RelativeBlock, "child", child_id);
      CopyRelative(state, pass, state.ChildBlock, child_id);
    } else {
      CopyElement(state, pass, state.RelativeBlock, node, CopyMode::PersonOnly);
    }
  }
}

}  // namespace

void FillPersonContent(ConversionState& state, Pass& pass,
                       const std::function<void()>& child_done) {
  XmlNodeList children = state.SourcePerson.ChildList();
  for (std::size_t j = 0; j < children.Size(); ++j) {
    state.SourceChild = children.At(j);
    if (IsElementNamed(state.SourceChild, "father") ||
        IsElementNamed(state.SourceChild, "mother")) {
      AddParentBlock(state, pass);
    } else if (IsElementNamed(state.SourceChild, "spouse")) {
      AddSpouseBlock(state, pass);
    } else {
      CopyElement(state, pass, state.PersonRoot, state.SourceChild, CopyMode::PersonAndSummary);
    }
    if (child_done) child_done();
  }
}

}  // namespace tomil
