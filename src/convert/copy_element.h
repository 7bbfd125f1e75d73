#pragma once

#include <vector>

#include "convert/conversion_state.h"
#include "convert/pass.h"
#include "xml/xml_node.h"
#include "xml/xml_output.h"

namespace tomil {

enum class CopyMode { PersonOnly = 0, PersonAndSummary = 1 };

// Copies source, with everything below it, as the last child of target in the person document
// and, in PersonAndSummary mode, as the last child of state.SummaryParent in the summary, which it
// leaves as it found it. Base64 text marked by b64="T" (as the last attribute) or by the element
// name preview is decoded into the file "p_" + the sibling file element's text in OutputDir.
// pictures_met, when given, gets every picture element the copy meets, in order.
void CopyElement(ConversionState& state, Pass& pass, OutputElement target, const XmlNode& source,
                 CopyMode mode, std::vector<XmlNode>* pictures_met = nullptr);

// What copying the picture element source does besides writing its copy: its picture goes to the
// file "p_" + the sibling file element's text (added empty where there is none), unless that file
// holds this element's bytes already.
void ExtractPicture(const ConversionState& state, Pass& pass, const XmlNode& source);

}  // namespace tomil
