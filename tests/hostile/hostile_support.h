#pragma once

// Ground shared by the hostile-input, disk-fault and process tests: a conversion run in a scratch
// folder, a picture of everything under a folder to show what a run changed, and the checks that
// every run must pass whatever its input (no temporary left behind, every document well-formed).

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "convert/conversion_state.h"
#include "platform/env.h"
#include "testing/scratch_dir.h"

namespace tomil::testing {

// The paths of one conversion: the source "tree.xml" in the scratch folder and the output folder
// "temp" beside it, the way the program lays them out.
struct RunPaths {
  explicit RunPaths(const std::filesystem::path& root)
      : source(root / "tree.xml"), output(root / "temp") {}
  std::filesystem::path source;
  std::filesystem::path output;

  std::string Out(const std::string& name) const { return (output / name).string(); }
};

// Runs the whole pass. Returns the message of our own error, or nothing when the pass succeeded;
// any other exception is a defect and reaches the test. Every file is reached through env.
std::optional<std::string> Convert(const RunPaths& paths, bool select_placed = false,
                                   Env& env = Env::Default());

// What a folder holds: for every file and folder below it (by relative path) its kind, size and
// modification time, enough to see that a run left it alone.
using TreePicture = std::map<std::string, std::string>;
TreePicture PictureTree(const std::filesystem::path& root);

// The entries of after that differ from before (added, changed or removed), outside the folder
// named by allowed (relative to the root).
std::vector<std::string> ChangedOutside(const TreePicture& before, const TreePicture& after,
                                        const std::string& allowed);

// Temporary files ".tomilconv-*.tmp" left in folder.
std::vector<std::string> LeftTemporaries(const std::filesystem::path& folder);

// The file names in folder, sorted, but for the record that every successful run keeps there.
std::vector<std::string> FileNames(const std::filesystem::path& folder);

// Whether the file is a well-formed XML document with an element, read as the converter reads an
// export: what it writes, it must read back.
::testing::AssertionResult IsWellFormedXml(const std::filesystem::path& file);

// Checks that the documents in the output folder (every file but the pictures "p_*") are
// well-formed and that no temporary file is left; failures are reported to the running test.
void ExpectCleanOutput(const std::filesystem::path& output);

// A tomilconv-cli started in folder. Its standard error goes to a file outside that folder.
struct CliProcess {
  pid_t pid = -1;
  std::filesystem::path errors;
};
CliProcess StartCli(const std::vector<std::string>& arguments, const std::filesystem::path& folder);

// How a started program ended: its exit status or the signal that ended it, its peak memory and
// what it wrote on standard error.
struct CliOutcome {
  int exit_status = -1;  // -1 when a signal ended it
  int signal = 0;
  long peak_kilobytes = 0;
  std::string errors;
};
CliOutcome WaitForCli(const CliProcess& process);

}  // namespace tomil::testing
