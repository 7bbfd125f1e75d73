#pragma once

#include <cstddef>
#include <utility>

struct _xmlDoc;

namespace tomil {

// Shared ownership of one libxml2 document by the handles into it (XmlDocument, XmlNode,
// XmlNodeList): the last one to go frees the document.
//
// Like std::shared_ptr, but the count is a plain integer. Every node handle that the conversion
// makes copies it, and counting atomically cost about a twentieth of a whole conversion. The price
// is that a document and every handle into it stay on one thread; the output thread is handed
// bytes, never handles.
class XmlDocumentRef {
 public:
  XmlDocumentRef() = default;
  // Takes ownership of document (which may be null).
  explicit XmlDocumentRef(_xmlDoc* document);
  XmlDocumentRef(const XmlDocumentRef& other) noexcept : owned_(other.owned_) {
    if (owned_ != nullptr) ++owned_->count;
  }
  XmlDocumentRef(XmlDocumentRef&& other) noexcept : owned_(std::exchange(other.owned_, nullptr)) {}
  XmlDocumentRef& operator=(XmlDocumentRef other) noexcept {
    std::swap(owned_, other.owned_);
    return *this;
  }
  ~XmlDocumentRef() {
    if (owned_ != nullptr && --owned_->count == 0) Free();
  }

  _xmlDoc* get() const { return owned_ != nullptr ? owned_->document : nullptr; }
  void reset() { XmlDocumentRef().swap(*this); }
  void swap(XmlDocumentRef& other) noexcept { std::swap(owned_, other.owned_); }
  friend bool operator==(const XmlDocumentRef& ref, std::nullptr_t) { return ref.get() == nullptr; }

 private:
  struct Owned {
    _xmlDoc* document;
    std::size_t count;
  };
  void Free();

  Owned* owned_ = nullptr;
};

}  // namespace tomil
