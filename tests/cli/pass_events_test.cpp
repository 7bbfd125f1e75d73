// What the pass tells its program beyond the person at hand: the reading of the source, each
// person converted or skipped, each picture written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "convert/conversion_fixture.h"

namespace tomil {
namespace {

using testing::ConversionTest;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Field;
using testing::Source;

// Records what a conversion pass reports to its listener and checks the order and content of those
// reports. The listener turns its callbacks into strings in events, so a whole run can be compared
// as one ordered list, while the byte figures of the reading go to reads. A test writes a source,
// hands the fixture's listener to ConvertTree and looks at both lists afterwards, even when the
// pass has thrown.
class EventListener : public PassListener {
 public:
  void SourceRead(std::uint64_t bytes, std::uint64_t total) override {
    reads.emplace_back(bytes, total);
    // Consecutive read reports collapse into one entry, because their number depends on how the
    // parser takes in the file. A read reported after some other event would still show, as a
    // second "reading".
    if (events.empty() || events.back() != "reading") events.push_back("reading");
  }
  void PersonStarted(std::size_t position, std::size_t) override {
    events.push_back("start " + std::to_string(position));
  }
  void PersonDone(std::size_t position, bool converted) override {
    events.push_back("done " + std::to_string(position) + (converted ? " converted" : " skipped"));
  }
  void PictureWritten() override { events.push_back("picture"); }
  void BusyChanged(bool busy) override { events.push_back(busy ? "busy on" : "busy off"); }
  void Finished() override { events.push_back("finished"); }

  std::vector<std::string> events;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> reads;
};

class PassEvents : public ConversionTest {
 protected:
  EventListener events_;
};

TEST_F(PassEvents, TellsTheReadingEachPersonDoneAndEachPictureWritten) {
  state_.SelectPlaced = true;
  // Person 2 is not placed; person 3's parent block copies person 1's picture again, which the
  // run does not write a second time.
  WriteSource(Source(R"(<p id="1" x1="5"><photo b64="T">QUJD</photo><file>a.jpg</file></p>
      <p id="2"><name>b</name></p>
      <p id="3" x1="7"><father f="1"/></p>)"));

  ConvertTree(state_, {.Listener = &events_});

  EXPECT_THAT(events_.events,
              ElementsAre("reading", "busy on", "start 0", "picture", "done 0 converted", "start 1",
                          "done 1 skipped", "start 2", "done 2 converted", "busy off", "finished"));
  // The total is the size of the file in every report, and the last report has read all of it, so
  // a display ends at 100 %.
  const std::uint64_t size = std::filesystem::file_size(state_.SourcePath);
  ASSERT_FALSE(events_.reads.empty());
  EXPECT_EQ(events_.reads.back(), std::make_pair(size, size));
  EXPECT_THAT(events_.reads, Each(Field(&std::pair<std::uint64_t, std::uint64_t>::second, size)));
  EXPECT_EQ(OutputBytes("p_a.jpg"), "ABC");
}

TEST_F(PassEvents, ReadingAGreatSourceIsToldAsItGoes) {
  // Some 100 kB: many reads of the parser.
  std::string persons;
  for (int id = 0; id < 50; ++id)
    persons +=
        "<p id=\"" + std::to_string(id) + "\"><note>" + std::string(2000, 'a') + "</note></p>";
  WriteSource(Source(persons));

  ConvertTree(state_, {.Listener = &events_});

  // With fewer reports the loop below would have little or nothing to compare.
  ASSERT_GT(events_.reads.size(), 2u);
  for (std::size_t i = 1; i < events_.reads.size(); ++i)
    EXPECT_LT(events_.reads[i - 1].first, events_.reads[i].first);
}

TEST_F(PassEvents, APersonThatFailsIsNotDone) {
  WriteSource(Source(R"(<p id="1"/><p><name>no id</name></p>)"));

  // The second person has no id and ends the pass: it has a start but no done, busy is switched
  // off all the same, and finished is never told.
  EXPECT_THROW(ConvertTree(state_, {.Listener = &events_}), Error);

  EXPECT_THAT(events_.events, ElementsAre("reading", "busy on", "start 0", "done 0 converted",
                                          "start 1", "busy off"));
}

}  // namespace
}  // namespace tomil
