#pragma once

// The exports the window tests convert, shared by the run sequence's, the Qt window's and the
// Win32 window's tests.

#include <string_view>

namespace tomil::testing {

// Persons 1 and 3 are placed (x1 present and not 0), person 2 is not.
inline constexpr std::string_view kThreePersons = R"(<?xml version="1.0" encoding="UTF-8"?>
<tomilrecord date="2024-05-01">
  <tree file="family.tre" root="1"/>
  <Pers>
    <p id="1" x1="10"><name>Анна</name></p>
    <p id="2"><name>Борис</name></p>
    <p id="3" x1="5"><name>Клара</name></p>
  </Pers>
</tomilrecord>
)";

// The pass stops at the second person, after the first person's document is written.
inline constexpr std::string_view kFailsAtSecond = R"(<?xml version="1.0" encoding="UTF-8"?>
<tomilrecord date="2024-05-01">
  <tree file="family.tre" root="1"/>
  <Pers>
    <p id="1" x1="10"><name>Анна</name></p>
    <p id="2" x1="abc"><name>Борис</name></p>
    <p id="3" x1="5"><name>Клара</name></p>
  </Pers>
</tomilrecord>
)";

}  // namespace tomil::testing
