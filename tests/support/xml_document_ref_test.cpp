#include "support/xml_document_ref.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <utility>

namespace tomil {
namespace {

int freed_documents = 0;

// Counts the documents libxml2 frees while a test runs.
class FreedDocuments {
 public:
  FreedDocuments() {
    freed_documents = 0;
    previous_ = xmlDeregisterNodeDefault([](xmlNode* node) {
      if (node->type == XML_DOCUMENT_NODE) ++freed_documents;
    });
  }
  ~FreedDocuments() { xmlDeregisterNodeDefault(previous_); }
  FreedDocuments(const FreedDocuments&) = delete;
  FreedDocuments& operator=(const FreedDocuments&) = delete;

 private:
  xmlDeregisterNodeFunc previous_;
};

TEST(XmlDocumentRefTest, TheLastHandleFreesTheDocumentOnce) {
  FreedDocuments counter;
  {
    XmlDocumentRef first(xmlNewDoc(BAD_CAST "1.0"));
    XmlDocumentRef copy = first;
    XmlDocumentRef moved = std::move(first);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(copy.get(), moved.get());
    copy = copy;  // assigning a handle to itself keeps the document
    moved.reset();
    EXPECT_EQ(freed_documents, 0);
    EXPECT_NE(copy, nullptr);
    copy = XmlDocumentRef(xmlNewDoc(BAD_CAST "1.0"));  // lets go of the first document
    EXPECT_EQ(freed_documents, 1);
  }
  EXPECT_EQ(freed_documents, 2);
}

}  // namespace
}  // namespace tomil
