/*
 * Starts the handle count at one for a document taken over, and frees document and count together
 * at the end; a null document gets no count.
 */
#include "support/xml_document_ref.h"

#include <libxml/tree.h>

namespace tomil {

XmlDocumentRef::XmlDocumentRef(_xmlDoc* document)
    : owned_(document != nullptr ? new Owned{document, 1} : nullptr) {}

void XmlDocumentRef::Free() {
  xmlFreeDoc(owned_->document);
  delete owned_;
  owned_ = nullptr;
}

}  // namespace tomil
