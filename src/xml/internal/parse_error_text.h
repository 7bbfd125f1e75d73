#pragma once

// Only the XML layer includes this.

#include <libxml/xmlerror.h>

#include <string>

namespace tomil::xml_internal {

// What a libxml2 error tells, in the user's language: our own sentence for the errors that people
// meet (an encoding that is not supported, bytes that are not valid in the document's encoding, a
// document cut short, mismatched tags, markup that is not well-formed), libxml2's own text, on one
// line, for the rarer ones.
std::string ParseErrorText(const xmlError& error);

// The reason a parse failed, with where in the source: line and column where they are known.
std::string PlacedParseError(int line, int column, const std::string& reason);

}  // namespace tomil::xml_internal
