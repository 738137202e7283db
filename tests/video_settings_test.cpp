// The video's rules: which display frames its frames show at each rate, the
// sizes and rates it takes, and the chapters as a video site's description
// reads them.
#include "backends/headless/video_settings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using headless::Chapter;
using headless::ChaptersText;
using headless::TimesShown;

TEST(VideoSettings, EachVideoFrameShowsTheDisplayFrameOnViewAtItsTime) {
  for (uint32_t rate : {60000u, 30000u, headless::kDisplayRate}) {
    SCOPED_TRACE(rate);
    // Walk the video's frames: frame j at j / rate shows display frame
    // floor(j * 70.086 / rate), the one on view then.
    uint64_t j = 0;
    for (uint64_t n = 0; n < 20000; ++n) {
      for (uint64_t k = TimesShown(n, rate); k > 0; --k, ++j)
        ASSERT_EQ(j * headless::kDisplayRate / rate, n) << "video frame " << j;
    }
    // All of them, none twice: as many as fit in 20000 display frames.
    EXPECT_EQ(j, (20000 * uint64_t(rate) + headless::kDisplayRate - 1) / headless::kDisplayRate);
  }
  EXPECT_EQ(TimesShown(0, 60000), 1u);
  EXPECT_EQ(TimesShown(6, 60000), 0u);  // 6 / 70.086 s to 7 / 70.086 s holds no 1/60 s step
}

TEST(VideoSettings, RatesAndSizesTakenAndRefused) {
  uint32_t rate = 0;
  EXPECT_TRUE(headless::VideoRateFromText("60", &rate));
  EXPECT_EQ(rate, 60000u);
  for (const char* bad : {"", "59.94", "70", "120", "60 "})
    EXPECT_FALSE(headless::VideoRateFromText(bad, &rate)) << bad;
  int w = 0, h = 0;
  EXPECT_TRUE(headless::VideoSizeFromText("3200x2400", &w, &h));
  EXPECT_EQ(w, 3200);
  EXPECT_EQ(h, 2400);
  for (const char* bad : {"1440", "1441x1080", "1440x1081", "318x200", "7682x4320", "x1080",
                          "1440x", "-1440x1080", "1440X1080", "1440x1080x2"})
    EXPECT_FALSE(headless::VideoSizeFromText(bad, &w, &h)) << bad;
}

// The first display frame at or after a time (70.086 frames a second).
uint64_t At(double seconds) {
  return uint64_t(std::ceil(seconds * 70.086));
}

TEST(VideoSettings, ChaptersTextStartsAtZeroAndNoneIsShorterThanTenSeconds) {
  struct Case {
    const char* what;
    std::vector<Chapter> chapters;
    double length;  // of the run, in seconds
    const char* text;
  };
  const Case cases[] = {
      {"all long", {{"A", 0}, {"B", At(30)}, {"C", At(75)}}, 100, "0:00 A\n0:30 B\n1:15 C\n"},
      {"a short one joins the one before",
       {{"A", 0}, {"B", At(30)}, {"C", At(35)}, {"D", At(50)}},
       70,
       "0:00 A\n0:35 C\n0:50 D\n"},
      {"short ones in a row",
       {{"A", 0}, {"B", At(30)}, {"C", At(32)}, {"D", At(38)}, {"E", At(60)}},
       80,
       "0:00 A\n0:38 D\n1:00 E\n"},
      {"a short first takes in the ones after it until it is long enough",
       {{"Start", 0}, {"B", At(2)}, {"C", At(8.8)}, {"D", At(15)}, {"E", At(40)}},
       60,
       "0:00 Start\n0:15 D\n0:40 E\n"},
      {"a short last joins the one before",
       {{"A", 0}, {"B", At(20)}, {"End", At(55)}},
       58,
       "0:00 A\n0:20 B\n"},
      {"exactly 10 s is long enough",
       {{"A", 0}, {"B", At(10)}, {"C", At(20)}},
       30,
       "0:00 A\n0:10 B\n0:20 C\n"},
      // By the seconds shown: 9.9 s from 0:10.5 to 0:20.4 shows as 10 s.
      {"judged by the times shown",
       {{"A", 0}, {"B", At(10.5)}, {"C", At(20.4)}},
       30.9,
       "0:00 A\n0:10 B\n0:20 C\n"},
      {"minutes and seconds",
       {{"A", 0}, {"B", At(65)}, {"C", At(3599)}},
       3700,
       "0:00 A\n1:05 B\n59:59 C\n"},
      {"a chapter with no frames",
       {{"A", 0}, {"B", At(20)}, {"C", At(20)}},
       40,
       "0:00 A\n0:20 C\n"},
      {"a short run is one chapter",
       {{"Start", 0}, {"ClosingSweep", 1}, {"End", 481}},
       6.9,
       "0:00 Start\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ChaptersText(c.chapters, At(c.length)), c.text) << c.what;
}

}  // namespace
