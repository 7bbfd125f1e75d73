#pragma once

// The family that the tests of the built window program convert as its user would: a couple and
// their child, each of whom the others' documents name, so that every kind of relative is there.

#include <string>
#include <string_view>

namespace tomil::testing {

// Анна and Борис, spouses, and their child Клара; Анна and Клара are placed (x1 present and not
// 0), Борис is not. more_persons (whole p elements) follow them in Pers.
inline std::string FamilyExport(std::string_view more_persons = {}) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<tomilrecord date="2024-05-01">
  <tree file="family.tre" root="1"/>
  <Pers>
    <p id="1" x1="10"><name>Анна</name><spouse id="2"><child id="3"/></spouse></p>
    <p id="2"><name>Борис</name><spouse id="1"><child id="3"/></spouse></p>
    <p id="3" x1="5"><name>Клара</name><father id="2"/><mother id="1"/></p>
)" + std::string(more_persons) +
         R"(  </Pers>
</tomilrecord>
)";
}

}  // namespace tomil::testing
