// Feeds arbitrary bytes as a source tree document through the whole conversion. Beyond the
// sanitizers' own checks, every input must end in one of two ways: a complete conversion, or one
// of our own errors naming a file. Either way nothing may appear outside the output folder, no
// temporary file may be left behind, and every XML document written must be well-formed.

#include <libxml/parser.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "convert/convert_tree.h"
#include "xml/xml_document.h"

namespace {

namespace fs = std::filesystem;

class SilentListener : public tomil::PassListener {
 public:
  void PersonStarted(std::size_t, std::size_t) override {}
  void BusyChanged(bool) override {}
  void Finished() override {}
};

[[noreturn]] void Violation(const std::string& what) {
  std::fprintf(stderr, "convert_fuzzer: %s\n", what.c_str());
  std::abort();
}

// One folder for the whole session: the source sits in it, the output folder beside it.
const fs::path& ScratchRoot() {
  static const fs::path root = [] {
    std::string pattern = (fs::temp_directory_path() / "tomil-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Violation("cannot make a scratch folder");
    fs::create_directory(fs::path(pattern) / "temp");
    return fs::path(pattern);
  }();
  // The folder goes when the session ends normally; after a crash it stays, for a look inside.
  static const bool removed_at_exit = std::atexit([] {
                                        std::error_code ignored;
                                        fs::remove_all(ScratchRoot(), ignored);
                                      }) == 0;
  (void)removed_at_exit;
  return root;
}

void WriteSource(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) Violation("cannot write the source " + path.string());
}

// Read as the converter reads an export: what it writes, it must read back.
bool IsWellFormed(const fs::path& path) {
  tomil::XmlDocument document;
  try {
    document.OpenFile(path.string());
  } catch (const tomil::XmlError& error) {
    std::fprintf(stderr, "convert_fuzzer: %s\n", error.what());
    return false;
  }
  return true;
}

// Pictures are named "p_..."; every other file in the output folder is a person document or the
// summary, both XML.
void CheckOutputAndClean(const fs::path& output) {
  for (const fs::directory_entry& entry : fs::directory_iterator(output)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file()) Violation("not a plain file in the output: " + name);
    // A person whose id starts so writes ".tomilconv-....xml", which is no temporary.
    if (name.starts_with(".tomilconv-") && name.ends_with(".tmp")) {
      Violation("a temporary file was left: " + name);
    }
    // The record of the run's files is a list of names, no document.
    if (name.starts_with(".tomilconv-record-")) continue;
    if (!name.starts_with("p_") && !IsWellFormed(entry.path())) {
      Violation("a malformed document was written: " + name);
    }
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(output)) {
    fs::remove(entry.path());
  }
}

void CheckNothingBesideOutput(const fs::path& root) {
  for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (name != "tree.xml" && name != "temp") Violation("written outside the output: " + name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  xmlInitParser();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& root = ScratchRoot();
  const fs::path source = root / "tree.xml";
  WriteSource(source, data, size);

  tomil::ConversionState state;
  state.SourcePath = source.string();
  state.OutputDir = (root / "temp").string() + "/";
  state.SummaryPath = state.OutputDir + "tree.xml";
  // The selection rule reads x1 before anything else of a person: let the input choose it.
  state.SelectPlaced = size > 0 && (data[size - 1] & 1) != 0;
  SilentListener listener;
  try {
    tomil::ConvertTree(state, {.Listener = &listener});
  } catch (const tomil::Error& error) {
    // Every failure must say which file it is about; anything but our own errors escapes and
    // ends the run as a crash.
    const std::string_view what = error.what();
    if (what.find(root.string()) == std::string_view::npos) {
      Violation(std::string("an error names no file: ") + error.what());
    }
    // Nothing changes the source during a run: a text read again from it must be the one parsed.
    // Told by the failure's kind: the message may quote the source's own words (an id, say).
    if (tomil::HoldsFailure<tomil::SourceChanged>(error)) {
      Violation(std::string("a text read again from the source differs: ") + error.what());
    }
  }
  CheckOutputAndClean(root / "temp");
  CheckNothingBesideOutput(root);
  return 0;
}
