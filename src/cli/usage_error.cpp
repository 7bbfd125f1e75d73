#include "cli/usage_error.h"

#include "base/translation.h"

namespace tomil {
namespace {

// CLI11 takes the next argument as an option's value whatever it looks like ("--" too), so an
// option that needs a value lacks one only where it is the last argument.
std::string OptionWithoutValue(const CLI::App& app, const std::vector<std::string>& arguments) {
  if (arguments.size() < 2) return {};
  const CLI::Option* option = app.get_option_no_throw(arguments.back());
  return option != nullptr && option->get_expected_min() > 0 ? arguments.back() : std::string();
}

// The options that need another: --dry-run alone, which needs --prune.
std::string NeedsAnother(const CLI::App& app) {
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_needs().empty()) continue;
    const CLI::Option* needed = *option->get_needs().begin();
    return Format(Translate("%1$s works only together with %2$s"), option->get_name(),
                  needed->get_name());
  }
  return {};
}

}  // namespace

std::string DescribeUsageError(const CLI::App& app, const CLI::ParseError& error,
                               const std::vector<std::string>& arguments) {
  // Checks of ours (an empty path) and values that are mistakes (a flag's) are told in our words
  // already, after the option's name.
  if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr) return error.what();
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
    return Translate("SOURCE is missing: name the export to convert");
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    const std::string option = OptionWithoutValue(app, arguments);
    if (!option.empty()) return Format(Translate("%s needs a value"), option);
  }
  if (dynamic_cast<const CLI::RequiresError*>(&error) != nullptr) {
    const std::string needs = NeedsAnother(app);
    if (!needs.empty()) return needs;
  }
  // Nothing this program's options can give rise to; CLI11's own words, inside a sentence.
  return Format(Translate("the command line cannot be read (%s)"), error.what());
}

std::string DescribeLeftOver(const std::vector<std::string>& left_over) {
  // After "--" everything is an argument, however it starts; CLI11 hands the "--" back as well.
  bool options_ended = false;
  for (const std::string& argument : left_over) {
    if (argument == "--" && !options_ended) {
      options_ended = true;
    } else if (!options_ended && argument.size() > 1 && argument.front() == '-') {
      return Format(Translate("unknown option %s"), argument);
    } else {
      return Format(Translate("unexpected argument %s: one export is converted at a time"),
                    argument);
    }
  }
  return {};
}

}  // namespace tomil
