#pragma once

// The parser behind XmlDocument::OpenFile; nothing outside the XML layer includes this.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/env.h"
#include "xml/source_store.h"
#include "xml/xml_parsing.h"

namespace tomil::xml_internal {

// The most bytes handed to libxml2 at a time.
inline constexpr std::size_t kMostPushed = 64 << 10;

// Parses the file at path into a new store, or fails with XmlError. Reads only that file,
// byte for byte (no decompression, no URL, no entity or DTD loading), refuses a DOCTYPE before
// anything in it is read, refuses nesting deeper than kMaxNestingDepth and elements with more than
// kMaxAttributes attributes, and drops every text node that holds only white space. Tells progress
// (when given) after every read, and element_ended (when given) of every element that ends. Fails
// with Interrupted once stop (when given) is set, which it checks before every read. Reads through
// env, and hands libxml2 at most most_pushed bytes at a time (tests make it small).
std::shared_ptr<const SourceStore> ParseFile(const std::string& path, const ReadProgress& progress,
                                             const ElementEnded& element_ended = {},
                                             const std::atomic<bool>* stop = nullptr,
                                             Env& env = Env::Default(),
                                             std::size_t most_pushed = kMostPushed);

}  // namespace tomil::xml_internal
