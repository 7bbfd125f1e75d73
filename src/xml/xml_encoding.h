#pragma once

// Only the XML layer and its tests include this.

#include <libxml/encoding.h>

namespace tomil::xml_internal {

// Has libxml2 read and write windows-1251 through the code page's table instead of through iconv,
// which it would otherwise call for every chunk in two steps (a third of a conversion's work).
// The bytes are the same either way. Safe to call often; it registers once per process.
void UseWindows1251Table();

// Whether libxml2 reads a source through that table: one character from each byte.
bool ReadsWindows1251Table(const xmlCharEncodingHandler* handler);

}  // namespace tomil::xml_internal
