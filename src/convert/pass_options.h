#pragma once

#include <atomic>
#include <cstddef>

#include "convert/relative_contents.h"
#include "platform/env.h"

namespace tomil {

class PassListener;

// How the program runs a pass: whom it tells, what ends it, and what it may take as done.
struct PassOptions {
  // Whom the pass tells about its progress; none: nobody is told.
  PassListener* Listener = nullptr;
  // Where one output of the run would replace another (two pictures under one name, two persons
  // with one id, a picture named like a document), fail before the file is written instead of
  // telling the listener and writing it as described.
  bool FailOnClash = false;
  // Set from outside the pass (a signal, say) to stop it while the source is read or at the next
  // person; it then fails with Interrupted, every file already put in place whole and the summary
  // not written.
  const std::atomic<bool>* StopRequested = nullptr;
  // The output folder, opened by the program (Env::OpenFolder) at the state's OutputDir and held
  // for the pass; none: the pass opens it itself as it begins.
  const Folder* OutputFolder = nullptr;
  // The program holds the output folder's lock for the run already (OutputFolderLock); otherwise
  // the pass takes it itself once the source is read.
  bool OutputFolderHeld = false;
  // The most bytes of relatives' content kept to be copied again as bytes (0: every copy walks the
  // source).
  std::size_t RelativesKept = RelativeContents::kDefaultLimit;
  // The operating system through which the pass reads, writes, lists and locks every file. The
  // state's source document (XMLDoc1) reads through it after the pass too: it must outlive that.
  Env* System = &Env::Default();
};

}  // namespace tomil
