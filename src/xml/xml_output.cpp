/*
 * Writes an XML document front to back into one byte buffer. Handles pass their calls on to the
 * document, which finds the element by depth and serial and completes whatever is open below it
 * before writing. The start tag of the deepest element stays pending in the buffer, so that
 * attributes can still be added or replaced, until content closes it or completion ends it. Bytes
 * may be taken at any time; taken_ counts them, so that marks and content positions keep their
 * meaning. A document must be started before top-level nodes are added.
 */
#include "xml/xml_output.h"

#include <charconv>

#include "base/errors.h"
#include "base/translation.h"
#include "xml/internal/xml_names.h"

namespace tomil {

using xml_internal::CheckWritableName;

namespace {

constexpr std::string_view kEncoding = "windows-1251";

// libxml2, which wrote these documents before, chose its quotes by the content; ours are always
// double quotes, so a version is kept to what needs neither.
bool IsPlainAscii(std::string_view text) {
  for (char c : text) {
    // The cast matters where char is signed: a byte from 0x80 on would be negative and pass the
    // comparison.
    if (static_cast<unsigned char>(c) >= 0x80 || c == '"') return false;
  }
  return true;
}

std::string Label(std::string_view name) { return "<" + std::string(name) + ">"; }

}  // namespace

OutputElement OutputElement::AppendElement(std::string_view name) {
  return OutputDocument::DocumentOf(*this).AppendElementTo(*this, name);
}

void OutputElement::WriteAttribute(std::string_view name, std::string_view value) {
  OutputDocument::DocumentOf(*this).WriteAttributeOf(*this, name, value);
}

void OutputElement::WriteAttribute(std::string_view name, std::int32_t value) {
  // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of room
  // and its error code is not looked at.
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  WriteAttribute(name, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void OutputElement::WriteText(std::string_view text) {
  OutputDocument::DocumentOf(*this).WriteTextOf(*this, text);
}

void OutputElement::AppendText(std::string_view text) {
  OutputDocument::DocumentOf(*this).AppendTextTo(*this, text);
}

void OutputElement::AppendComment(std::string_view text) {
  OutputDocument::DocumentOf(*this).AppendCommentTo(*this, text);
}

void OutputElement::AppendProcessingInstruction(std::string_view target, std::string_view content) {
  OutputDocument::DocumentOf(*this).AppendProcessingInstructionTo(*this, target, content);
}

ContentMark OutputElement::MarkContent() {
  return OutputDocument::DocumentOf(*this).MarkContentOf(*this);
}

std::string_view OutputElement::ContentSince(const ContentMark& mark) {
  return OutputDocument::DocumentOf(*this).ContentOfSince(*this, mark);
}

void OutputElement::AppendContent(std::string_view content) {
  OutputDocument::DocumentOf(*this).AppendContentTo(*this, content);
}

void OutputDocument::CreateDocument(std::string_view version) {
  // Checked before the reset, so a refused version leaves the current document as it was.
  if (!IsPlainAscii(version)) {
    throw XmlError(Format(
        Translate("the XML version \"%s\" cannot be declared: it must be ASCII without quotes"),
        version));
  }
  Reset();
  version_.assign(version);
  started_ = true;
  // The declaration is written with the first top-level node, or at the end if there is none.
  declared_ = false;
}

void OutputDocument::StartEmpty() { CreateDocument("1.0"); }

void OutputDocument::DeclareEncoding(std::string_view encoding) {
  CheckStarted();
  // The comparison is exact, so "Windows-1251" is refused too. Nothing is stored or written here:
  // the declaration names kEncoding whether or not this is called.
  if (encoding != kEncoding) {
    throw XmlError(Format(
        Translate("a document cannot be written in \"%1$s\": the only encoding written is %2$s"),
        encoding, kEncoding));
  }
}

void OutputDocument::AddTopComment(std::string_view text) {
  CheckStarted();
  CompleteUntil(0);
  WriteDeclarationOnce();
  AppendWrapped("<!--", text, "-->\n");
}

OutputElement OutputDocument::AddTopElement(std::string_view name) {
  CheckStarted();
  // The name is checked before anything is completed, so a refused one leaves the open elements
  // open.
  const bool plain_ascii = CheckWritableName(name);
  CompleteUntil(0);
  WriteDeclarationOnce();
  return Open(name, plain_ascii);
}

std::string OutputDocument::TakeBytes() {
  // With 100 bytes in the buffer and a pending tag at 90, 90 bytes leave and 10 stay. Attribute
  // positions count from the start of the tag, so they still hold afterwards.
  std::string taken = bytes_.TakeFront(PendingBytes());
  taken_ += taken.size();
  tag_start_ = 0;  // a pending start tag is all that stays, now at the front
  return taken;
}

std::size_t OutputDocument::PendingBytes() const {
  return tag_pending_ ? tag_start_ : bytes_.Size();
}

std::string OutputDocument::Finish() {
  // The view points into bytes_, which Reset empties, so the copy has to come first.
  std::string rest(FinishInPlace());
  Reset();
  return rest;
}

std::string_view OutputDocument::FinishInPlace() {
  if (started_) {
    // Completing the elements empties open_, and that is what makes their handles fail in DepthOf
    // from now on.
    CompleteUntil(0);
    WriteDeclarationOnce();
  }
  started_ = false;
  return bytes_.View();
}

std::string_view OutputElement::BaseName() const {
  const OutputDocument& document = OutputDocument::DocumentOf(*this);
  return document.NameAt(document.DepthOf(*this));
}

OutputElement OutputElement::ParentElement() const {
  const OutputDocument& document = OutputDocument::DocumentOf(*this);
  const std::size_t depth = document.DepthOf(*this);
  if (depth == 0) return {};
  return OutputElement(document_, depth - 1, document.open_[depth - 1].serial);
}

OutputDocument& OutputDocument::DocumentOf(const OutputElement& element) {
  if (element.document_ == nullptr)
    throw XmlError(Translate("the element handle refers to no element"));
  return *element.document_;
}

std::size_t OutputDocument::DepthOf(const OutputElement& element) const {
  // The depth is tested first, to keep the index in range. The serial then tells siblings apart:
  // if b (serial 2) and later c (serial 3) are appended to the same parent, both have the same
  // depth, and b's handle fails once c stands there.
  if (element.depth_ >= open_.size() || open_[element.depth_].serial != element.serial_) {
    throw XmlError(
        Translate("the element cannot take content any more: it is complete, since something was "
                  "added after it outside it, or its document was finished or started anew"));
  }
  return element.depth_;
}

std::string_view OutputDocument::NameAt(std::size_t depth) const {
  return std::string_view(open_names_).substr(open_[depth].name_begin, open_[depth].name_size);
}

bool OutputDocument::HasNoChild(std::size_t depth) const {
  // Only the deepest open element can have a pending start tag. An empty text closes the tag too,
  // so it counts as content.
  return tag_pending_ && depth + 1 == open_.size();
}

void OutputDocument::CheckStarted() const {
  if (!started_) throw XmlError(Translate("the output document is not started"));
}

void OutputDocument::Reset() {
  bytes_.Truncate(0);
  taken_ = 0;
  tag_start_ = 0;
  tag_pending_ = false;
  attributes_.clear();
  attribute_names_.clear();
  open_.clear();
  open_names_.clear();
  open_tags_.clear();
}

OutputElement OutputDocument::AppendElementTo(const OutputElement& parent, std::string_view name) {
  const std::size_t depth = DepthOf(parent);
  // Handle and name are both checked before StartChildOf, which would complete deeper elements and
  // close the parent's start tag.
  const bool plain_ascii = CheckWritableName(name);
  StartChildOf(depth);
  return Open(name, plain_ascii);
}

void OutputDocument::WriteAttributeOf(const OutputElement& element, std::string_view name,
                                      std::string_view value) {
  const std::size_t depth = DepthOf(element);
  const bool plain_ascii = CheckWritableName(name);
  if (!HasNoChild(depth)) {
    throw XmlError(Format(
        Translate("cannot write the attribute %1$s on %2$s: the element has content already"), name,
        Label(NameAt(depth))));
  }
  for (std::size_t i = 0; i < attributes_.size(); ++i) {
    const PendingAttribute& attribute = attributes_[i];
    if (std::string_view(attribute_names_).substr(attribute.name_begin, attribute.name_size) ==
        name) {
      ReplaceValue(i, value);
      return;
    }
  }
  // Taken before the blank, so that a value that cannot be written removes the name and the
  // opening quote with it.
  const std::size_t mark = bytes_.Size();
  std::size_t value_begin = 0;
  try {
    bytes_.AppendBytes(" ");
    AppendName(name, plain_ascii);
    bytes_.AppendBytes("=\"");
    // For <a x="1" the value begins at 6 and ends at 7, counted from the "<"; the end is where the
    // closing quote goes.
    value_begin = bytes_.Size() - tag_start_;
    bytes_.Append(value, Escape::Attribute);
  } catch (...) {
    bytes_.Truncate(mark);
    throw;
  }
  attributes_.push_back(
      {attribute_names_.size(), name.size(), value_begin, bytes_.Size() - tag_start_});
  attribute_names_.append(name);
  bytes_.AppendBytes("\"");
}

void OutputDocument::WriteTextOf(const OutputElement& element, std::string_view text) {
  const std::size_t depth = DepthOf(element);
  if (!HasNoChild(depth)) {
    throw XmlError(Format(Translate("the element %s cannot take a text: it has content already"),
                          Label(NameAt(depth))));
  }
  AppendTextTo(element, text);
}

// A text that cannot be written leaves its element with content all the same: written as
// <e></e>, the document stays well-formed.
void OutputDocument::AppendTextTo(const OutputElement& parent, std::string_view text) {
  StartChildOf(DepthOf(parent));
  bytes_.Append(text, Escape::Text);
}

void OutputDocument::AppendCommentTo(const OutputElement& parent, std::string_view text) {
  StartChildOf(DepthOf(parent));
  AppendWrapped("<!--", text, "-->");
}

// The blank after the target stands even before empty content, as libxml2 wrote it.
void OutputDocument::AppendProcessingInstructionTo(const OutputElement& parent,
                                                   std::string_view target,
                                                   std::string_view content) {
  const std::size_t depth = DepthOf(parent);
  CheckWritableName(target);
  StartChildOf(depth);
  // AppendWrapped undoes only its own call. Without this outer mark, content that fails would
  // leave the target behind.
  const std::size_t mark = bytes_.Size();
  // The target takes the place of the text, so that it is converted as a name is.
  AppendWrapped("<?", target, " ");
  try {
    AppendWrapped("", content, "?>");
  } catch (...) {
    bytes_.Truncate(mark);
    throw;
  }
}

// The element's content so far is completed, as the next child would complete it; that child then
// begins right here, or where the start tag still open is closed.
ContentMark OutputDocument::MarkContentOf(const OutputElement& element) {
  const std::size_t depth = DepthOf(element);
  CompleteUntil(depth + 1);
  // While the start tag is pending, the position lies before its ">". For <a followed by a child,
  // the mark says 2 but the content begins at 3, so the flag tells ContentOfSince to use
  // content_begin instead.
  return {element.serial_, taken_ + bytes_.Size(), HasNoChild(depth)};
}

std::string_view OutputDocument::ContentOfSince(const OutputElement& element,
                                                const ContentMark& mark) {
  const std::size_t depth = DepthOf(element);
  if (mark.serial != element.serial_) {
    throw XmlError(
        Format(Translate("the content of %s is asked since another's mark"), Label(NameAt(depth))));
  }
  CompleteUntil(depth + 1);
  // The start tag is still pending, so nothing was appended since the mark and content_begin is
  // not set yet.
  if (HasNoChild(depth)) return {};
  const std::uint64_t begin = mark.from_first_child ? open_[depth].content_begin : mark.position;
  if (begin < taken_) {
    throw XmlError(Format(Translate("the content of %s since the mark was taken away already"),
                          Label(NameAt(depth))));
  }
  // Turns a position in the whole document into one in the buffer: 120 with 100 bytes taken is
  // offset 20.
  return bytes_.View().substr(static_cast<std::size_t>(begin - taken_));
}

void OutputDocument::AppendContentTo(const OutputElement& parent, std::string_view content) {
  const std::size_t depth = DepthOf(parent);
  // The handle was checked all the same, but elements open inside the parent are not completed.
  if (content.empty()) return;  // an element without content stays one
  StartChildOf(depth);
  // The content is encoded and escaped already; escaping it again would turn &amp; into &amp;amp;.
  bytes_.AppendBytes(content);
}

void OutputDocument::StartChildOf(std::size_t depth) {
  CompleteUntil(depth + 1);
  CloseStartTag();
}

// Completes the deepest open elements until open_count are left; a top element is followed by the
// end of its line.
void OutputDocument::CompleteUntil(std::size_t open_count) {
  while (open_.size() > open_count) {
    // Only the first round can find a pending tag. Once it is cleared, the elements above get a
    // full end tag, since they hold a child.
    if (tag_pending_) {
      bytes_.AppendBytes("/>");
      tag_pending_ = false;
    } else {
      const OpenElement& element = open_.back();
      bytes_.AppendBytes("</");
      // The name comes from open_tags_, not from the buffer, because the start tag may have been
      // taken away long before.
      bytes_.AppendBytes(
          std::string_view(open_tags_).substr(element.tag_name_begin, element.tag_name_size));
      bytes_.AppendBytes(">");
    }
    // Both strings work as stacks beside open_: cutting them at this element's beginnings drops
    // its names and keeps those of the elements above it.
    open_names_.resize(open_.back().name_begin);
    open_tags_.resize(open_.back().tag_name_begin);
    open_.pop_back();
    if (open_.empty()) bytes_.AppendBytes("\n");
  }
}

void OutputDocument::CloseStartTag() {
  if (!tag_pending_) return;
  bytes_.AppendBytes(">");
  tag_pending_ = false;
  // taken_ is added so that the position still holds after later calls of TakeBytes.
  open_.back().content_begin = taken_ + bytes_.Size();
}

void OutputDocument::WriteDeclarationOnce() {
  if (declared_) return;
  bytes_.AppendBytes("<?xml version=\"");
  bytes_.AppendBytes(version_);
  bytes_.AppendBytes("\" encoding=\"");
  bytes_.AppendBytes(kEncoding);
  bytes_.AppendBytes("\"?>\n");
  declared_ = true;
}

// Starts the start tag of a new deepest element, whose name is checked.
OutputElement OutputDocument::Open(std::string_view name, bool plain_ascii) {
  const std::size_t tag_start = bytes_.Size();
  bytes_.AppendBytes("<");
  try {
    AppendName(name, plain_ascii);
  } catch (...) {
    bytes_.Truncate(tag_start);
    throw;
  }
  // State changes only once the name is written, so a failure above leaves the document as it was.
  // The attribute lists belong to the previous start tag and are emptied for this one.
  tag_start_ = tag_start;
  tag_pending_ = true;
  attributes_.clear();
  attribute_names_.clear();
  const std::uint64_t serial = next_serial_++;
  // The name as encoded in the buffer, which may differ in length from name; the view is copied
  // into open_tags_ before bytes_ changes again.
  const std::string_view tag_name = bytes_.View().substr(tag_start + 1);
  open_.push_back({serial, open_names_.size(), name.size(), open_tags_.size(), tag_name.size()});
  open_names_.append(name);
  open_tags_.append(tag_name);
  return OutputElement(this, open_.size() - 1, serial);
}

void OutputDocument::AppendName(std::string_view name, bool plain_ascii) {
  if (plain_ascii) {
    // ASCII characters have the same bytes in windows-1251, so no conversion is needed.
    bytes_.AppendBytes(name);
  } else {
    bytes_.Append(name, Escape::None);
  }
}

// An attribute written again keeps its place; its value's bytes are replaced where they stand.
void OutputDocument::ReplaceValue(std::size_t index, std::string_view value) {
  // The new value is converted apart from the document, so if that fails, the old one still
  // stands.
  value_.Truncate(0);
  value_.Append(value, Escape::Attribute);
  PendingAttribute& replaced = attributes_[index];
  const std::size_t old_size = replaced.value_end - replaced.value_begin;
  const std::size_t new_size = value_.Size();
  bytes_.Replace(tag_start_ + replaced.value_begin, old_size, value_.View());
  replaced.value_end = replaced.value_begin + new_size;
  for (std::size_t i = index + 1; i < attributes_.size(); ++i) {
    // Adding before subtracting keeps the unsigned sum from wrapping when the value shrinks:
    // replacing 100 by 7 moves a later beginning from 14 to 14 + 1 - 3 = 12.
    attributes_[i].value_begin = attributes_[i].value_begin + new_size - old_size;
    attributes_[i].value_end = attributes_[i].value_end + new_size - old_size;
  }
}

// Text that cannot be written leaves no trace, not even the markup before it.
void OutputDocument::AppendWrapped(std::string_view before, std::string_view text,
                                   std::string_view after) {
  const std::size_t mark = bytes_.Size();
  // before and after are copied as they are, without conversion; only text goes through the
  // encoder.
  bytes_.AppendBytes(before);
  try {
    bytes_.Append(text, Escape::None);
  } catch (...) {
    bytes_.Truncate(mark);
    throw;
  }
  bytes_.AppendBytes(after);
}

}  // namespace tomil
