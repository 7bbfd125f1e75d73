#pragma once

// Nothing outside src/support includes this (but its tests).

#include <string>

struct _xmlDoc;
struct _xmlNode;

namespace tomil::xml_internal {

// Writes a windows-1251 document, or one node of it, straight into a string: byte for byte what
// libxml2's serialiser writes, without its buffers, escaping callbacks and converter calls, which
// were a fifth of a conversion.
//
// It knows exactly the documents the conversion writes: elements, attributes, text, comments and
// processing instructions, without namespaces, in a document that declares "windows-1251". For
// anything else (a namespace, CDATA, an entity reference, a DTD, text that is not well-formed
// UTF-8) it returns false and leaves out as it was, and the caller lets libxml2 write it.
bool WriteWindows1251Document(const _xmlDoc* document, std::string& out);
bool WriteWindows1251Node(const _xmlNode* node, std::string& out);

// The document as libxml2's serialiser writes it in its declared encoding (UTF-8 without one).
std::string SaveWithLibxml2(_xmlDoc* document);

}  // namespace tomil::xml_internal
