// tomilconv-cli: the converter for scripts. Converts one export and exits 0, or prints one error
// message and exits 1; a usage error exits 2, a conversion whose pruning fell short 3, an
// interruption 128 plus the signal's number.

#include <CLI/CLI.hpp>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/translation.h"
#include "cli/cli_paths.h"
#include "cli/console.h"
#include "cli/prune.h"
#include "cli/stop_signals.h"
#include "cli/terminal_progress.h"
#include "cli/usage_error.h"
#include "convert/conversion_error.h"
#include "convert/convert_tree.h"
#include "output/output_folder_lock.h"
#include "output/output_paths.h"
#include "platform/platform.h"

namespace {

constexpr int kConversionFailed = 1;
constexpr int kUsageError = 2;
constexpr int kPruneIncomplete = 3;
constexpr int kInterruptedBase = 128;

constexpr const char* kDescription =
    N_("Converts a family-tree export into a summary, one document per person and the pictures it "
       "holds, all XML in windows-1251.");

constexpr const char* kFooter = N_(
    "The output folder is held for the whole run: a second conversion into the same folder, by\n"
    "either program, fails at once with a message saying so. Temporary files that a killed run\n"
    "left there are removed by the next run. Each successful run records the files it wrote in\n"
    "the folder (.tomilconv-record-*, one record per export), each with its identity, size and\n"
    "time; --prune removes only files that such a record of the same export names, that this\n"
    "run did not write, and that are still exactly as recorded. A file changed since, or the\n"
    "source, is kept and named. A folder without a record, or a record that cannot be trusted\n"
    "or read, prunes nothing.\n"
    "\n"
    "Where one output of the run replaces another (two pictures under one file name, two persons\n"
    "with the same id, a picture named like a document), a warning names the file and both\n"
    "persons; --strict makes the first such clash an error, before the file is written.\n"
    "\n"
    "Exit status:\n"
    "  0        the conversion is complete\n"
    "  1        the conversion failed; one message names the file and, where it applies, the\n"
    "           person's position and id\n"
    "  2        a usage error\n"
    "  3        the conversion is complete, but --prune could not remove every stale file (each\n"
    "           is named), could not trust or read a record, or could not write its list\n"
    "  128 + N  interrupted by signal N (130 for Ctrl-C, 143 for SIGTERM): every file already in\n"
    "           place is whole, no temporary file is left, the earlier summary is kept; --prune\n"
    "           stops at the next file, and the record still names the rest");

struct Options {
  std::string source;
  std::optional<std::string> output_dir;
  bool placed = false;
  bool quiet = false;
  bool prune = false;
  bool dry_run = false;
  bool strict = false;
};

// Pruning's list could not be written to standard output: the conversion is complete all the
// same, but what was removed is told nowhere.
class ListNotWritten : public tomil::Error {
 public:
  ListNotWritten()
      : Error(tomil::Format(
            tomil::Translate("cannot write the list of pruned files to standard output: %s"),
            tomil::platform::ErrorText(errno))) {}
};

// The words CLI11 puts around our own in --help; its usage errors are told in ours
// (cli/usage_error.h).
void TranslateHelp(CLI::App& app) {
  const std::shared_ptr<CLI::FormatterBase> formatter = app.get_formatter();
  formatter->label("Usage", tomil::Translate("Usage"));
  formatter->label("OPTIONS", tomil::Translate("OPTIONS"));
  formatter->label("Positionals", tomil::Translate("Positionals"));
  formatter->label("REQUIRED", tomil::Translate("REQUIRED"));
  formatter->label("Needs", tomil::Translate("Needs"));
  app.option_defaults()->group(tomil::Translate("Options"));
  app.set_help_flag("-h,--help", tomil::Translate("Print this help message and exit"));
}

// An empty path is a mistake (an unset variable in a script), never "here" or "the root".
std::string NotEmpty(const std::string& value) {
  return value.empty() ? std::string(tomil::Translate("must not be empty")) : std::string();
}

void DefineOptions(CLI::App& app, Options& options) {
  // On Windows CLI11 would take "/data/tree.xml", a path from the root, for an option "/data".
  app.allow_windows_style_options(false);
  // What is left over comes back in order, to be told in our words (DescribeLeftOver).
  app.allow_extras();
  TranslateHelp(app);
  app.add_option("SOURCE", options.source, tomil::Translate("The exported family tree (XML)"))
      ->required()
      ->check(NotEmpty);
  app.add_flag("--placed", options.placed,
               tomil::Translate("Convert only the persons whose x1 is present and not 0"));
  app.add_option("--output-dir", options.output_dir,
                 tomil::Translate("Folder for the summary, person documents and pictures "
                                  "(default: the folder \"temp\" beside SOURCE, which must "
                                  "exist)"))
      ->check(NotEmpty);
  app.add_flag("-q,--quiet", options.quiet,
               tomil::Translate("Show no progress, and list nothing pruned"));
  CLI::Option* prune = app.add_flag(
      "--prune", options.prune,
      tomil::Translate(
          "After a successful conversion, remove the files that earlier conversions of the same "
          "export recorded in the output folder, that this run did not write and that are still "
          "exactly as recorded (persons and pictures the tree no longer has), and list them; "
          "never a file the record does not name or that changed since, and nothing after a "
          "failure"));
  app.add_flag("--dry-run", options.dry_run,
               tomil::Translate("With --prune: only list what would be removed"))
      ->needs(prune);
  app.add_flag("--strict", options.strict,
               tomil::Translate(
                   "Fail where one output of the run would replace another, instead of warning"));
  app.set_version_flag("--version", "tomilconv-cli " TOMIL_VERSION,
                       tomil::Translate("Display program version information and exit"));
  app.footer(tomil::Translate(kFooter));
}

// CLI11 reads "--output-dir=" as "take the next argument" and "--prune=x" as a value for the
// flag: both are mistakes, told as such.
std::string StrayValue(const CLI::App& app, const std::vector<std::string>& arguments) {
  for (std::size_t k = 1; k < arguments.size() && arguments[k] != "--"; ++k) {
    const std::string& argument = arguments[k];
    const std::size_t equals = argument.find('=');
    if (!argument.starts_with("--") || equals == std::string::npos) continue;
    const std::string name = argument.substr(0, equals);
    const CLI::Option* option = app.get_option_no_throw(name);
    if (option != nullptr && option->get_expected_min() == 0) {
      return tomil::Format(tomil::Translate("%s takes no value"), name);
    }
    if (equals + 1 == argument.size()) {
      return tomil::Format(tomil::Translate("%s must not be empty"), name);
    }
  }
  return {};
}

void PrintError(const std::string& message) {
  tomil::WriteText(stderr, "tomilconv-cli: " + message + "\n");
}

tomil::PruneOutput PruneOutputFor(const Options& options) {
  tomil::PruneOutput output;
  output.list = !options.quiet;
  output.listed = [](std::string_view line) {
    if (!tomil::WriteText(stdout, std::string(line) + "\n")) throw ListNotWritten();
  };
  output.complaint = [](std::string_view message) { PrintError(std::string(message)); };
  return output;
}

int Convert(const Options& options) {
  const tomil::CliPaths paths = tomil::DeriveCliPaths(options.source, options.output_dir);
  tomil::ConversionState state;
  state.SourcePath = paths.SourcePath;
  state.SummaryPath = paths.SummaryPath;
  state.OutputDir = paths.OutputDir;
  state.SelectPlaced = options.placed;
  // A stop signal from here on ends the run as a stop, with every file whole and no lock left:
  // from before the folder is held, so that the lock is never left behind by a signal's default.
  const std::atomic<bool>& stop_requested = tomil::WatchForStopSignals();
  // Before the source is read, which takes seconds on a large tree: a folder that cannot take the
  // outputs, or that another run is writing into, is reported at once.
  // Held from here on: a folder swapped for another part-way never receives a file.
  tomil::Env& env = tomil::Env::Default();
  const tomil::Folder folder = env.OpenFolder(paths.OutputDir);
  if (!options.output_dir) tomil::CheckTempFolderExists(folder, paths.SourcePath);
  const std::unique_ptr<tomil::OutputFolderLock> lock = tomil::OutputFolderLock::Take(env, folder);
  tomil::TerminalProgress progress(stderr, !options.quiet && tomil::IsTerminal(stderr), paths);
  if (options.prune) progress.HoldSummary();
  const tomil::OutputFiles files = tomil::ConvertTree(state, {.Listener = &progress,
                                                              .FailOnClash = options.strict,
                                                              .StopRequested = &stop_requested,
                                                              .OutputFolder = &folder,
                                                              .OutputFolderHeld = true});
  if (!options.prune) return 0;
  try {
    const tomil::PruneOutcome pruned =
        Prune(env, folder, state, files, options.dry_run, PruneOutputFor(options), &stop_requested);
    progress.Conclude(pruned.removed);
    if (pruned.interrupted) {
      PrintError(
          tomil::Translate("interrupted while pruning; the files not yet removed stay, and "
                           "the record still names them"));
      return kInterruptedBase + tomil::StopSignalNumber();
    }
    return pruned.complete ? 0 : kPruneIncomplete;
  } catch (const std::exception& failure) {
    // The conversion is complete: what fell short is the pruning alone.
    PrintError(tomil::Format(tomil::Translate("error: the conversion is complete, but %s"),
                             tomil::DescribeFailure(failure)));
    return kPruneIncomplete;
  }
}

// Runs the conversion and reports its failure, if any, on one line.
int ConvertAndReport(const Options& options) {
  try {
    return Convert(options);
  } catch (const tomil::Interrupted&) {
    PrintError(tomil::Translate(
        "interrupted; the files already in place are whole and the earlier summary is kept"));
    return kInterruptedBase + tomil::StopSignalNumber();
  } catch (const std::exception& failure) {
    PrintError(tomil::Format(tomil::Translate("error: %s"),
                             tomil::DescribePassFailure(options.source, failure)));
  }
  return kConversionFailed;
}

int ReportUsageError(const std::string& problem) {
  PrintError(
      tomil::Format(tomil::Translate("usage error: %s (see tomilconv-cli --help)"), problem));
  return kUsageError;
}

// --help and --version print on standard output, through WriteText so that a Windows console
// shows the translated help's letters; a text that could not be written is no success.
int ExitWithText(const CLI::App& app, const CLI::Error& call) {
  std::ostringstream text;
  const int status = app.exit(call, text, text);
  if (!tomil::WriteText(stdout, text.str())) {
    PrintError(tomil::Translate("error: cannot write to standard output"));
    return kConversionFailed;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any file is written: a file-size limit fails a write, which is told and cleaned up.
  tomil::platform::FailWritesBeyondFileSizeLimit();
  // The store of a large source is filled faster in huge pages made present ahead.
  tomil::platform::UseHugePages(true);
  // A reader that goes away early, or an output the program was started without, makes a write
  // fail, told and cleaned up like any failure, instead of ending the process with the lock and
  // temporary files left behind or writing into a file of the run.
  tomil::PrepareStandardStreams();
  tomil::StartTranslation();
  CLI::App app(tomil::Translate(kDescription), "tomilconv-cli");
  Options options;
  DefineOptions(app, options);
  const std::vector<std::string> arguments = tomil::Utf8Arguments(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  try {
    if (const std::string stray = StrayValue(app, arguments); !stray.empty()) {
      throw CLI::ValidationError(stray);
    }
    app.parse(static_cast<int>(pointers.size()), pointers.data());
  } catch (const CLI::CallForHelp& help) {
    return ExitWithText(app, help);
  } catch (const CLI::CallForVersion& version) {
    return ExitWithText(app, version);
  } catch (const CLI::ParseError& error) {
    return ReportUsageError(tomil::DescribeUsageError(app, error, arguments));
  }
  if (const std::string left_over = tomil::DescribeLeftOver(app.remaining()); !left_over.empty()) {
    return ReportUsageError(left_over);
  }
  return ConvertAndReport(options);
}
