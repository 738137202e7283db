// Moments as a viewer writes them: times to frames of the default run, chapter
// names in any case, and what is refused.
#include "viewer/moment.h"

#include <gtest/gtest.h>

namespace {

TEST(Moment, TimesAndChaptersBecomeFramesOrNames) {
  struct Row {
    const char* text;
    uint64_t frame;
    const char* chapter;
  };
  const Row rows[] = {
      {"0", 0, ""},
      {"1", 70, ""},         // 70.086 frames
      {"10", 700, ""},       // 700.86
      {"75.5", 5291, ""},    // 5291.493
      {"1:15.5", 5291, ""},  // the same moment as 75.5
      {"0:00", 0, ""},
      {"2:03", 8620, ""},       // 123 s: 8620.578
      {"0.999999", 70, ""},     // 70.085929...: six decimals are read exactly
      {"14.268185", 1000, ""},  // 1000.00001: just past frame 1000
      {"14.268184", 999, ""},   // 999.99994: rounded down, never up
      {"objectscene", 0, "ObjectScene"},
      {"END", 0, "End"},
      {"OpeningSweep", 0, "OpeningSweep"},
  };
  for (const Row& row : rows) {
    viewer::Moment moment;
    std::string error;
    ASSERT_TRUE(viewer::ParseMoment(row.text, &moment, &error)) << row.text << ": " << error;
    EXPECT_EQ(moment.frame, row.frame) << row.text;
    EXPECT_EQ(moment.chapter, row.chapter) << row.text;
  }
}

TEST(Moment, AnythingElseIsRefusedNamingWhatIsAccepted) {
  for (const char* text : {"", "-1", "1.", ".5", "1:5", "1:60", "1:05:00", "1:5.5", "abc",
                           "Object Scene", "1e3", "0.1234567", "99999999", " 1", "1:"}) {
    viewer::Moment moment;
    std::string error;
    EXPECT_FALSE(viewer::ParseMoment(text, &moment, &error)) << "\"" << text << "\" was taken";
    EXPECT_NE(error.find("seconds (75.5), minutes and seconds (1:15.5) or a chapter (Start,"),
              std::string::npos)
        << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

}  // namespace
