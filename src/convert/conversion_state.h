#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "convert/output_files.h"
#include "convert/person_index.h"
#include "convert/picture_log.h"
#include "convert/relative_contents.h"
#include "xml/xml_document.h"
#include "xml/xml_node.h"
#include "xml/xml_output.h"

namespace tomil {

class OutputQueue;
struct SourceOfRun;
class PassListener;
class PicturesWrittenAhead;

// Everything one conversion shares between its operations. A run owns one and hands it to
// ConvertTree; the operations read and write it directly, as their descriptions say.
struct ConversionState {
  // The run's paths (set before the pass). OutputDir ends with a path delimiter.
  std::string SourcePath;
  std::string SummaryPath;
  std::string OutputDir;
  // Convert only the persons whose x1 is present and not 0.
  bool SelectPlaced = false;
  // Where one output of the run would replace another (two pictures under one name, two persons
  // with one id, a picture named like a document), fail before the file is written instead of
  // telling the listener and writing it as described.
  bool FailOnClash = false;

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
  OutputElement SummaryNode;    // the copier's latest summary copy
  OutputElement PersonRoot;     // the r element of the person document at hand
  OutputElement PersonNode;     // the copier's latest person-document copy
  OutputElement RelativeBlock;  // the parent or spouse block being filled
  OutputElement ChildBlock;     // the child block being filled inside a spouse block

  // Built once per run from the source's person list.
  PersonIndex Persons;
  // The pictures this run has written, so that an unchanged one is not written again.
  PictureLog Pictures;
  // While a relative's content is copied: the picture elements the copy meets, in order.
  std::vector<XmlNode>* PicturesCopied = nullptr;
  // The content of the persons copied into relative blocks lately, to be copied again as bytes.
  RelativeContents Relatives;
  // Every file this run writes.
  OutputFiles Files;
  // Where a pass sends its file writing while it runs (none outside a pass: write at once).
  OutputQueue* Output = nullptr;
  // The source as the pass's output jobs know it, one copy shared by them all.
  std::shared_ptr<const SourceOfRun> SharedSource;
  // The pictures of the pass written while its source was read, to be put in place by the pass's
  // output jobs (none outside a pass).
  PicturesWrittenAhead* PicturesAhead = nullptr;
  // Whom a pass tells about its progress while it runs (none outside a pass).
  PassListener* Listener = nullptr;

  // The output folder held no output when the pass began (HoldsOutput): a file the pass writes
  // there for the first time has nothing to compare with or replace.
  bool OutputFolderFresh = false;
  // The program holds the output folder for the run already (OutputFolderLock); otherwise the pass
  // takes it itself once the source is read.
  bool OutputFolderHeld = false;
  // Set from outside the pass (a signal, say) to stop it while the source is read or at the next
  // person; it then fails with Interrupted, every file already put in place whole and the summary
  // not written.
  const std::atomic<bool>* StopRequested = nullptr;
};

}  // namespace tomil
