#pragma once

#include <string>
#include <unordered_set>
#include <vector>

namespace tomil {

// The files in the output folder that look like the converter's outputs (person documents
// "*.xml", pictures "p_*") but that the run did not write: those of persons and pictures the tree
// no longer has. Never the source, and nothing else: folders, links and other names stay. written
// holds the run's files as platform::FileNameKey gives them for output_dir followed by the name.
// The paths come sorted.
std::vector<std::string> StaleOutputs(const std::string& output_dir,
                                      const std::unordered_set<std::string>& written,
                                      const std::string& source);

}  // namespace tomil
