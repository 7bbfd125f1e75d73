// tomilconv-cli: the converter for scripts. Converts one export and exits 0, or prints one error
// message and exits 1; a usage error exits 2, an interruption 128 plus the signal's number.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli_paths.h"
#include "cli/console.h"
#include "cli/prune.h"
#include "cli/stop_signals.h"
#include "cli/terminal_progress.h"
#include "convert/conversion_error.h"
#include "convert/convert_tree.h"
#include "support/errors.h"
#include "support/output_folder_lock.h"
#include "support/platform.h"
#include "support/utf8_path.h"

namespace {

constexpr int kConversionFailed = 1;
constexpr int kUsageError = 2;
constexpr int kInterruptedBase = 128;

constexpr const char* kDescription =
    "Converts a family-tree export into a summary, one document per person and the pictures it "
    "holds, all XML in windows-1251.";

constexpr const char* kFooter =
    "The output folder is held for the whole run: a second conversion into the same folder, by\n"
    "either program, fails at once with a message saying so. Temporary files that a killed run\n"
    "left there are removed by the next run.\n"
    "\n"
    "Exit status:\n"
    "  0        the conversion is complete\n"
    "  1        the conversion failed; one message names the file and, where it applies, the\n"
    "           person's position and id\n"
    "  2        a usage error\n"
    "  128 + N  interrupted by signal N (130 for Ctrl-C, 143 for SIGTERM): every file already in\n"
    "           place is whole, no temporary file is left, the earlier summary is kept";

struct Options {
  std::string source;
  std::optional<std::string> output_dir;
  bool placed = false;
  bool quiet = false;
  bool prune = false;
  bool dry_run = false;
};

// An empty path is a mistake (an unset variable in a script), never "here" or "the root".
std::string NotEmpty(const std::string& value) {
  return value.empty() ? std::string("must not be empty") : std::string();
}

void DefineOptions(CLI::App& app, Options& options) {
  // On Windows CLI11 would take "/data/tree.xml", a path from the root, for an option "/data".
  app.allow_windows_style_options(false);
  app.add_option("SOURCE", options.source, "The exported family tree (XML)")
      ->required()
      ->check(NotEmpty);
  app.add_flag("--placed", options.placed,
               "Convert only the persons whose x1 is present and not 0");
  app.add_option("--output-dir", options.output_dir,
                 "Folder for the summary, person documents and pictures (default: the folder "
                 "\"temp\" beside SOURCE, which must exist)")
      ->check(NotEmpty);
  app.add_flag("-q,--quiet", options.quiet, "Show no progress, and list nothing pruned");
  CLI::Option* prune =
      app.add_flag("--prune", options.prune,
                   "After a successful conversion, remove the person documents (*.xml) and "
                   "pictures (p_*) in the output folder that this run did not write, and list "
                   "them; never the source, nothing else, and nothing after a failure");
  app.add_flag("--dry-run", options.dry_run, "With --prune: only list what would be removed")
      ->needs(prune);
  app.set_version_flag("--version", "tomilconv-cli " TOMIL_VERSION);
  app.footer(kFooter);
}

void PrintError(const std::string& message) {
  tomil::WriteText(stderr, "tomilconv-cli: " + message + "\n");
}

// An output folder that is the source's own folder would put the summary over the export.
void RefuseToReplaceTheSource(const tomil::CliPaths& paths) {
  std::error_code error;
  if (tomil::platform::FileNameKey(paths.SummaryPath) ==
          tomil::platform::FileNameKey(paths.SourcePath) ||
      std::filesystem::equivalent(tomil::PathFromUtf8(paths.SummaryPath),
                                  tomil::PathFromUtf8(paths.SourcePath), error)) {
    throw tomil::FileError("cannot convert " + paths.SourcePath + ": the summary " +
                           paths.SummaryPath + " would replace the source " + paths.SourcePath +
                           "; choose another --output-dir");
  }
}

// Removes (or with --dry-run only lists) what the run did not write; returns how many it removed.
std::size_t Prune(const Options& options, const tomil::ConversionState& state) {
  const std::vector<std::string> stale =
      tomil::StaleOutputs(state.OutputDir, state.Files.Names, state.SourcePath);
  for (const std::string& path : stale) {
    if (!options.dry_run) {
      std::error_code error;
      if (!std::filesystem::remove(tomil::PathFromUtf8(path), error) && error) {
        throw tomil::FileError("cannot remove " + path + ": " + error.message());
      }
    }
    if (!options.quiet) {
      tomil::WriteText(stdout, (options.dry_run ? "would remove " : "removed ") + path + "\n");
    }
  }
  return options.dry_run ? 0 : stale.size();
}

int Convert(const Options& options) {
  const tomil::CliPaths paths = tomil::DeriveCliPaths(options.source, options.output_dir);
  RefuseToReplaceTheSource(paths);
  tomil::ConversionState state;
  state.SourcePath = paths.SourcePath;
  state.SummaryPath = paths.SummaryPath;
  state.OutputDir = paths.OutputDir;
  state.SelectPlaced = options.placed;
  state.StopRequested = &tomil::WatchForStopSignals();
  // Before the source is read, which takes seconds on a large tree: a folder that cannot take the
  // outputs, or that another run is writing into, is reported at once.
  const std::unique_ptr<tomil::OutputFolderLock> folder =
      tomil::OutputFolderLock::Take(paths.OutputDir);
  state.OutputFolderHeld = true;
  tomil::TerminalProgress progress(stderr, !options.quiet && tomil::IsTerminal(stderr), paths);
  if (options.prune) progress.HoldSummary();
  tomil::ConvertTree(state, progress);
  if (options.prune) progress.Conclude(Prune(options, state));
  return 0;
}

// Runs the conversion and reports its failure, if any, on one line.
int ConvertAndReport(const Options& options) {
  try {
    return Convert(options);
  } catch (const tomil::Interrupted&) {
    PrintError("interrupted; the files already in place are whole and the earlier summary is kept");
    return kInterruptedBase + tomil::StopSignalNumber();
  } catch (const std::exception& failure) {
    PrintError("error: " + tomil::DescribePassFailure(options.source, failure));
  }
  return kConversionFailed;
}

}  // namespace

int main(int argc, char** argv) {
  // The store of a large source is filled faster in huge pages made present ahead.
  tomil::platform::UseHugePages(true);
  CLI::App app(kDescription, "tomilconv-cli");
  Options options;
  DefineOptions(app, options);
  const std::vector<std::string> arguments = tomil::Utf8Arguments(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  try {
    app.parse(static_cast<int>(pointers.size()), pointers.data());
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version);
  } catch (const CLI::ParseError& error) {
    PrintError(std::string("usage error: ") + error.what() + " (see tomilconv-cli --help)");
    return kUsageError;
  }
  return ConvertAndReport(options);
}
