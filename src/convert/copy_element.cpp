#include "convert/copy_element.h"

#include <optional>

#include "base/errors.h"
#include "base/translation.h"
#include "convert/output_jobs.h"
#include "convert/pass_listener.h"
#include "convert/pictures_written_ahead.h"
#include "output/atomic_file.h"
#include "platform/platform.h"
#include "text/base64.h"
#include "xml/xml_node_list.h"

namespace tomil {
namespace {

// Copies the attributes in source order; b64="T" arrives in both copies as b64="L" (only as the
// last attribute does it mark a picture).
void CopyAttributes(const XmlNode& source, OutputElement& person_copy,
                    OutputElement* summary_copy) {
  XmlNodeList attributes = source.AttributeList();
  for (std::size_t i = 0; i < attributes.Size(); ++i) {
    XmlNode attribute = attributes.At(i);
    std::string_view name = attribute.BaseName();
    std::string_view value = attribute.ViewText();
    if (name == "b64" && value == "T") value = "L";
    person_copy.WriteAttribute(name, value);
    if (summary_copy != nullptr) summary_copy->WriteAttribute(name, value);
  }
}

// An element whose one child is character data; a lone comment or processing instruction is
// copied as what it is instead.
bool IsTextLeaf(XmlNodeList& children) {
  if (children.Size() != 1) return false;
  NodeKind kind = children.At(0).Kind();
  return kind == NodeKind::Text || kind == NodeKind::CData;
}

// The picture's name is the text of the first file element beside it; a parent without one gets
// an empty one, which later copies of that parent then carry. Read, an empty file element holds an
// empty text: a text leaf from then on, and a picture of its own where it is marked as one. The
// name may neither lead out of the output folder nor name something that the platform cannot take
// as a file, nor one too long for it.
std::string PicturePath(const ConversionState& state, const XmlNode& source) {
  const std::string name =
      "p_" + source.ParentElement().ChildList().FindOrAddChild("file").ReadText();
  const std::string problem = OutputNameProblem(name);
  if (!problem.empty()) {
    // TRANSLATORS: %3$s says what is wrong with the name.
    throw FileError(Format(Translate("cannot write the picture \"%1$s\" in %2$s: its name %3$s"),
                           name, state.OutputDir, problem));
  }
  std::string path = platform::JoinPath(state.OutputDir, name);
  platform::CheckPathLimits(path);
  return path;
}

void CopyLeafText(const XmlNode& source, OutputElement& person_copy, OutputElement* summary_copy) {
  std::string_view text = source.ViewText();
  person_copy.WriteText(text);
  if (summary_copy != nullptr) summary_copy->WriteText(text);
}

// Each child's summary copy goes under this element's summary copy; the caller's summary parent
// is restored after every child, so every level leaves it as it found it.
void CopyChildren(ConversionState& state, Pass& pass, XmlNodeList& children,
                  OutputElement& person_copy, OutputElement* summary_copy, CopyMode mode,
                  std::vector<XmlNode>* pictures_met) {
  for (std::size_t j = 0; j < children.Size(); ++j) {
    OutputElement saved_parent;
    if (summary_copy != nullptr) {
      saved_parent = state.SummaryParent;
      state.SummaryParent = *summary_copy;
    }
    CopyElement(state, pass, person_copy, children.At(j), mode, pictures_met);
    if (summary_copy != nullptr) state.SummaryParent = std::move(saved_parent);
  }
}

void CopyElementNode(ConversionState& state, Pass& pass, OutputElement& target,
                     const XmlNode& source, CopyMode mode, std::vector<XmlNode>* pictures_met) {
  const bool summary = mode == CopyMode::PersonAndSummary;
  std::string_view name = source.BaseName();
  OutputElement summary_copy = summary ? state.SummaryParent.AppendElement(name) : OutputElement();
  OutputElement person_copy = target.AppendElement(name);
  OutputElement* summary_target = summary ? &summary_copy : nullptr;

  CopyAttributes(source, person_copy, summary_target);

  // A text leaf that marks itself as a picture is one (SourceStore::IsPicture).
  XmlNodeList children = source.ChildList();
  if (!IsTextLeaf(children)) {
    CopyChildren(state, pass, children, person_copy, summary_target, mode, pictures_met);
  } else if (source.MarksPicture()) {
    if (pictures_met != nullptr) pictures_met->push_back(source);
    ExtractPicture(state, pass, source);
  } else {
    CopyLeafText(source, person_copy, summary_target);
  }
}

// Text, comments and processing instructions among an element's children are copied as what
// they are; CDATA becomes text with the same characters.
void AppendNonElement(OutputElement& parent, const XmlNode& source) {
  switch (source.Kind()) {
    case NodeKind::Text:
    case NodeKind::CData:
      parent.AppendText(source.ViewText());
      break;
    case NodeKind::Comment:
      parent.AppendComment(source.ViewText());
      break;
    case NodeKind::ProcessingInstruction:
      parent.AppendProcessingInstruction(source.BaseName(), source.ViewText());
      break;
    default:
      break;  // the parser makes no other kind of node: no DOCTYPE, so no entities
  }
}

}  // namespace

void CopyElement(ConversionState& state, Pass& pass, OutputElement target, const XmlNode& source,
                 CopyMode mode, std::vector<XmlNode>* pictures_met) {
  if (source.Kind() == NodeKind::Element) {
    CopyElementNode(state, pass, target, source, mode, pictures_met);
    return;
  }
  if (mode == CopyMode::PersonAndSummary) AppendNonElement(state.SummaryParent, source);
  AppendNonElement(target, source);
}

void ExtractPicture(const ConversionState& state, Pass& pass, const XmlNode& source) {
  const std::string path = PicturePath(state, source);
  // The same element written to the same file, with nothing written there since: the file
  // already holds exactly these bytes.
  const std::string found = FileNameFound(state, pass, path);
  if (!pass.Pictures.Record(platform::JoinPath(state.OutputDir, found), source.Identity())) return;
  StoreText text = source.SharedText();
  const std::size_t size = text.Size();
  SubmitFileOutput(
      state, pass, path, found, FileWriter::Kind::Picture, source, size,
      [text = std::move(text), &ahead = pass.Ahead, element = source.Identity()](
          Env& env, const Folder& folder, const std::string& name, AtomicFile::Earlier known) {
        output_thread.AssertHeld();  // run only as an output job
        if (const std::optional<FilePutInPlace> put = ahead.PutInPlace(element, name)) return *put;
        AtomicFile file(env, folder, name, known);
        std::string base64;
        Bytes bytes = DecodeBase64(text.Read(base64));
        file.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return CommitFile(file);
      });
  pass.Listener.PictureWritten();
}

}  // namespace tomil
