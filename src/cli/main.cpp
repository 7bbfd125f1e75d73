// tomilconv-cli: the converter for scripts. Converts one export and exits 0, or prints one error
// message and exits 1; a usage error exits 2.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_paths.h"
#include "cli/console.h"
#include "cli/terminal_progress.h"
#include "convert/convert_tree.h"
#include "support/errors.h"
#include "support/memory_tuning.h"

namespace {

constexpr int kUsageError = 2;

struct Options {
  std::string source;
  std::optional<std::string> output_dir;
  bool placed = false;
  bool quiet = false;
};

void DefineOptions(CLI::App& app, Options& options) {
  app.add_option("SOURCE", options.source, "The exported family tree (XML)")->required();
  app.add_flag("--placed", options.placed,
               "Convert only the persons whose x1 is present and not 0");
  app.add_option("--output-dir", options.output_dir,
                 "Folder for the summary, person documents and pictures (default: the folder "
                 "\"temp\" beside SOURCE, which must exist)");
  app.add_flag("-q,--quiet", options.quiet, "Show no progress");
  app.set_version_flag("--version", "tomilconv-cli " TOMIL_VERSION);
}

int Convert(const Options& options) {
  tomil::TuneAllocatorForConversion();
  const tomil::CliPaths paths = tomil::DeriveCliPaths(options.source, options.output_dir);
  tomil::ConversionState state;
  state.SourcePath = paths.SourcePath;
  state.SummaryPath = paths.SummaryPath;
  state.OutputDir = paths.OutputDir;
  state.SelectPlaced = options.placed;
  tomil::TerminalProgress progress(stderr, !options.quiet && tomil::IsTerminal(stderr));
  tomil::ConvertTree(state, progress);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app(
      "Converts a family-tree export into a summary, one document per person and the "
      "pictures it holds, all XML in windows-1251.",
      "tomilconv-cli");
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
    app.exit(error);
    return kUsageError;
  }
  try {
    return Convert(options);
  } catch (const std::exception& error) {
    tomil::WriteText(stderr, std::string("tomilconv-cli: error: ") + error.what() + "\n");
    return 1;
  }
}
