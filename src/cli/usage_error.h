#pragma once

// The command line's usage errors in our own words, in the user's language: CLI11 words its
// errors in English, and some of them (the arguments it did not expect) in an order of its own.

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace tomil {

// What is wrong with arguments (the program's own name first), which app could not parse as
// error tells; the option or argument at fault named as written.
std::string DescribeUsageError(const CLI::App& app, const CLI::ParseError& error,
                               const std::vector<std::string>& arguments);

// What is wrong with the arguments that app, which allows extras so that they come back in
// order, left over: the first of them, an unknown option or an argument too many; empty when none
// is left.
std::string DescribeLeftOver(const std::vector<std::string>& left_over);

}  // namespace tomil
