#pragma once

#include <cstddef>
#include <string>

#include "xml/xml_document.h"
#include "xml/xml_node.h"
#include "xml/xml_output.h"

namespace tomil {

// The state one conversion shares between its operations: the run's paths and selection, the
// person at hand, the documents and the places in them. A run owns one and hands it to
// ConvertTree; the operations read and write it directly, as their descriptions say. The machinery
// of the pass that works on it is the pass's own (Pass).
struct ConversionState {
  // The run's paths (set before the pass). OutputDir ends with a path delimiter.
  std::string SourcePath;
  std::string SummaryPath;
  std::string OutputDir;
  // Convert only the persons whose x1 is present and not 0.
  bool SelectPlaced = false;

  // The id text and the position of the person at hand.
  std::string PersonId;
  std::size_t PersonPosition = 0;
  // The source tree document, the summary and the person document at hand, the last two
  // written as bytes while they are built.
  XmlDocument XMLDoc1;
  OutputDocument XMLDocOut;
  OutputDocument PersonDocument;

  XmlNode SourceCursor;         // source tomilrecord, then the source Pers
  XmlNode SourcePerson;         // source tree, then the person at hand
  XmlNode SourceChild;          // the person's child being dispatched
  OutputElement SummaryCursor;  // summary tomilrecord, then summary Pers
  OutputElement SummaryParent;  // where the copier appends summary copies
  OutputElement PersonRoot;     // the r element of the person document at hand
  OutputElement RelativeBlock;  // the parent or spouse block being filled
  OutputElement ChildBlock;     // the child block being filled inside a spouse block
};

}  // namespace tomil
