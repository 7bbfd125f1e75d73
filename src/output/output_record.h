#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace tomil {

// The record a run keeps in its output folder of the files it wrote there for one export (one
// summary name): what a later run may remove as its own stale outputs, and nothing else. Two
// exports that share a folder keep two records.

// The record of the summary named summary_name in output_dir (which ends with a delimiter).
std::string OutputRecordPath(const std::string& output_dir, std::string_view summary_name);

// The file names a record lists, or nothing where there is no record or it cannot be read as one.
// A name that could lead out of the folder, or that names a file of the converter's own (the lock,
// a temporary file, a record), is left out: a record only ever names files in its folder.
std::optional<std::vector<std::string>> ReadOutputRecord(Env& env, const std::string& record_path);

// Writes the record atomically, as every output file is written; names are file names in the
// record's folder, written in sorted order.
void WriteOutputRecord(Env& env, const std::string& record_path, std::string_view summary_name,
                       std::vector<std::string_view> names);

}  // namespace tomil
