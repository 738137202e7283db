// The page's reports: the JSON the page reads with JSON.parse.
#include "backends/web/page_json.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The largest uint64_t must keep all its digits, since a trip through double would end in 616, not
// 615. The number after a double sets its decimals: 2.5 with 3 gives 2.500, and -0.0000004 with 6
// rounds to zero but keeps its sign.
TEST(PageJson, ValuesAreWrittenAsJsonReadsThem) {
  struct Case {
    JsonObject object;
    const char* json;
  } cases[] = {
      {JsonObject(), "{}"},
      {JsonObject().Add("frame", uint64_t(18446744073709551615u)).Add("paused", false),
       R"({"frame":18446744073709551615,"paused":false})"},
      {JsonObject().Add("lateMeanMs", 2.5, 3).Add("scale", -0.0000004, 6),
       R"({"lateMeanMs":2.500,"scale":-0.000000})"},
      // Text is escaped: quotes, backslashes and control characters.
      {JsonObject().Add("chapter", "a\"b\\c\nd\x01"), R"({"chapter":"a\"b\\c\u000ad\u0001"})"},
      {JsonObject().Add("total", uint64_t(2)).AddArray("chapters", std::vector<JsonObject>{}),
       R"({"total":2,"chapters":[]})"},
      {JsonObject().AddArray("chapters",
                             std::vector<JsonObject>{JsonObject().Add("frame", uint64_t(0)),
                                                     JsonObject().Add("chapter", "End")}),
       R"({"chapters":[{"frame":0},{"chapter":"End"}]})"},
  };
  // EXPECT rather than ASSERT, so one mismatch doesn't hide the cases after it.
  for (const Case& c : cases) EXPECT_EQ(c.object.Text(), c.json);
}

}  // namespace
