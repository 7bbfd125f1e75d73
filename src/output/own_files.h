#pragma once

#include <string>
#include <string_view>

namespace tomil {

// The files the converter keeps for itself in an output folder: the lock, temporary files and the
// records of earlier runs. No source, summary, person document or picture may take one of their
// names; every name is compared as the platform tells names apart.

// The lock file, there only while a run holds the folder (or after a run that was killed
// outright, on POSIX, until the next run).
inline constexpr const char* kLockFileName = ".tomilconv.lock";

// A temporary file: ".tomilconv-<pid>-<n>.tmp". It starts with a dot so that a leftover never
// looks like an output.
inline constexpr std::string_view kTemporaryStart = ".tomilconv-";
inline constexpr std::string_view kTemporaryEnd = ".tmp";
bool IsTemporaryName(std::string_view name);

// The record of the files written for the summary named summary_name: ".tomilconv-record-" and
// 16 hexadecimal digits of a hash of that name as written, the same on every platform. Short
// whatever the summary's name, and never an output's: person documents end with ".xml", pictures
// start with "p_".
std::string RecordName(std::string_view summary_name);
bool IsRecordName(std::string_view name);

// Whether name is any of these.
bool IsReservedName(std::string_view name);

}  // namespace tomil
