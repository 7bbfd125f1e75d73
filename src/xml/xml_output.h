#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/windows1251_text.h"

namespace tomil {

class OutputDocument;

// Where the next content of an element was to begin at some moment (OutputElement::MarkContent).
struct ContentMark {
  std::uint64_t serial = 0;       // the element's
  std::uint64_t position = 0;     // counted from the document's first byte
  bool from_first_child = false;  // the element had no child then
};

// A handle to one element of an OutputDocument. The document is written front to back as it is
// built, so an element takes content only while it is open: from its creation until something is
// appended to an element that is not inside it. Using a handle whose element is complete (or whose
// document started anew) fails with XmlError; it is a mistake of the caller, never of the input.
// A default-constructed handle refers to no element; every operation but IsNone fails on it.
class OutputElement {
 public:
  OutputElement() = default;

  bool IsNone() const { return document_ == nullptr; }

  // While the element is open: its name, and the open element it was appended to (none for a
  // top-level element).
  std::string_view BaseName() const;
  OutputElement ParentElement() const;

  friend bool operator==(const OutputElement& a, const OutputElement& b) {
    return a.document_ == b.document_ && a.serial_ == b.serial_;
  }

  // Appends a new last child element and returns it; elements open inside this one are completed
  // first. Names that are no XML name or that windows-1251 cannot hold are refused with XmlError.
  OutputElement AppendElement(std::string_view name);

  // Creates or replaces an attribute; a new one goes last. Only while the element has no child
  // (its start tag is still open); afterwards, and for names that are no XML name or that
  // windows-1251 cannot hold, XmlError.
  void WriteAttribute(std::string_view name, std::string_view value);
  void WriteAttribute(std::string_view name, std::int32_t value);

  // An element without children takes the text as its one text child (an empty text too: the
  // element is then written with a start and an end tag). Any other element fails with XmlError.
  void WriteText(std::string_view text);

  // Append a new last child of that kind; elements open inside this one are completed first.
  void AppendText(std::string_view text);
  void AppendComment(std::string_view text);
  void AppendProcessingInstruction(std::string_view target, std::string_view content);

  // Recording content to append again: MarkContent, then content appended to this element, then
  // ContentSince gives the bytes of that content, complete (elements open inside this one are
  // completed first), to be copied before the document changes again. AppendContent puts them as
  // new last children of any element of any document: the bytes are exactly those of appending
  // the same nodes there. ContentSince fails with XmlError when the mark is another element's or
  // the content's bytes were taken meanwhile.
  ContentMark MarkContent();
  std::string_view ContentSince(const ContentMark& mark);
  void AppendContent(std::string_view content);

 private:
  friend class OutputDocument;
  OutputElement(OutputDocument* document, std::size_t depth, std::uint64_t serial)
      : document_(document), depth_(depth), serial_(serial) {}

  OutputDocument* document_ = nullptr;
  std::size_t depth_ = 0;
  std::uint64_t serial_ = 0;
};

// A windows-1251 XML document written as bytes while it is built, in document order: the
// declaration, then each top-level node on a line of its own. Text and attribute values are
// escaped, and characters the code page lacks become character references (&#N;), wherever they
// stand. The bytes can be taken away in pieces while the document grows; put together they are
// the whole document. A new object, or one whose document is finished, takes nodes again once a
// document is started (CreateDocument, StartEmpty).
class OutputDocument {
 public:
  OutputDocument() = default;
  OutputDocument(const OutputDocument&) = delete;
  OutputDocument& operator=(const OutputDocument&) = delete;

  // Starts a new document whose declaration names the version ("1.0"); whatever the object held
  // before is dropped and every handle into it stops working.
  void CreateDocument(std::string_view version);
  // As CreateDocument("1.0").
  void StartEmpty();
  // The encoding that the declaration names; only "windows-1251" is written, anything else fails
  // with XmlError.
  void DeclareEncoding(std::string_view encoding);

  // Top-level nodes, each on a line of its own after the declaration.
  void AddTopComment(std::string_view text);
  OutputElement AddTopElement(std::string_view name);

  // The bytes written so far, which leave the document; a start tag that may still take
  // attributes stays behind.
  std::string TakeBytes();
  // How many bytes TakeBytes would return now.
  std::size_t PendingBytes() const;

  // Completes every open element and returns the rest of the bytes (the declaration alone for a
  // document without nodes); the document is then empty and every handle into it stops working.
  std::string Finish();
  // As Finish, but the rest of the bytes stay in the document, to be read through the view until
  // the document is started again (CreateDocument, StartEmpty): no copy of them is made.
  std::string_view FinishInPlace();

 private:
  friend class OutputElement;

  // An element whose end is not yet written; its name is in open_names_, and as its start tag
  // wrote it in open_tags_, for its end tag.
  struct OpenElement {
    std::uint64_t serial;
    std::size_t name_begin;
    std::size_t name_size;
    std::size_t tag_name_begin;
    std::size_t tag_name_size;
    std::uint64_t content_begin = 0;  // once its start tag is closed, counted as taken_ counts
  };
  // An attribute of the start tag that is still open: its name in attribute_names_, and where its
  // value's bytes lie, counted from the start of the tag.
  struct PendingAttribute {
    std::size_t name_begin;
    std::size_t name_size;
    std::size_t value_begin;
    std::size_t value_end;
  };

  static OutputDocument& DocumentOf(const OutputElement& element);
  std::size_t DepthOf(const OutputElement& element) const;
  std::string_view NameAt(std::size_t depth) const;
  bool HasNoChild(std::size_t depth) const;
  void CheckStarted() const;
  void Reset();

  OutputElement AppendElementTo(const OutputElement& parent, std::string_view name);
  void WriteAttributeOf(const OutputElement& element, std::string_view name,
                        std::string_view value);
  void WriteTextOf(const OutputElement& element, std::string_view text);
  void AppendTextTo(const OutputElement& parent, std::string_view text);
  void AppendCommentTo(const OutputElement& parent, std::string_view text);
  void AppendProcessingInstructionTo(const OutputElement& parent, std::string_view target,
                                     std::string_view content);
  ContentMark MarkContentOf(const OutputElement& element);
  std::string_view ContentOfSince(const OutputElement& element, const ContentMark& mark);
  void AppendContentTo(const OutputElement& parent, std::string_view content);

  void StartChildOf(std::size_t depth);
  void CompleteUntil(std::size_t open_count);
  void CloseStartTag();
  void WriteDeclarationOnce();
  // name passed CheckWritableName, which told whether it is plain ASCII.
  OutputElement Open(std::string_view name, bool plain_ascii);
  void AppendName(std::string_view name, bool plain_ascii);
  void ReplaceValue(std::size_t index, std::string_view value);
  void AppendWrapped(std::string_view before, std::string_view text, std::string_view after);

  // The bytes not yet taken. While the deepest open element has no child, its start tag (up to
  // its last attribute) stands at tag_start_ and is held back from TakeBytes.
  Windows1251Text bytes_;
  std::size_t tag_start_ = 0;
  bool tag_pending_ = false;
  std::vector<PendingAttribute> attributes_;
  std::string attribute_names_;
  Windows1251Text value_;  // a replacing attribute value, before it takes its place

  // The open elements from the top element down. Containers are cleared, never released, so a
  // document built node by node allocates only while it grows deeper or longer than before.
  std::vector<OpenElement> open_;
  std::string open_names_;
  std::string open_tags_;

  std::string version_;
  // The bytes taken so far (TakeBytes): where bytes_ begins in the whole document.
  std::uint64_t taken_ = 0;
  bool started_ = false;
  bool declared_ = false;
  // Never reset, so that a handle from an earlier document cannot match an element of this one.
  std::uint64_t next_serial_ = 1;
};

}  // namespace tomil
