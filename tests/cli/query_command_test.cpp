// `brimlow query` end to end: arguments as numbers or texts, answers as JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "tests/support/run_process.h"

using testing_support::brimlow;
using testing_support::run_process;

namespace {

// Checks how query turns its arguments into a call and prints the answer as JSON on standard
// output. Each test starts the program afresh and looks at its exit status, error text or parsed
// JSON. Status 1 goes with a call that is refused or unanswered and with a missing command name,
// status 2 with a -s that has no text after it.
TEST(QueryCommand, AnUnansweredCallIsAMatlabError) {
  auto r = run_process({brimlow(), "query", "no_such_command", "3"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Unsuccessful command.\n");
  EXPECT_EQ(run_process({brimlow(), "query"}).status, 1);
}

TEST(QueryCommand, AnswersPrintAsJson) {
  auto r = run_process({brimlow(), "query", "sf_debug_api", "machines"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["class"], "struct");
  EXPECT_EQ(j["size"], nlohmann::json::array({1, 0}));
  EXPECT_EQ(j["fields"], nlohmann::json::array({"name", "number", "isLibrary", "chartCount"}));
}

TEST(QueryCommand, DashSPassesATextThatLooksLikeANumber) {
  auto r = run_process({brimlow(), "query", "sf_debug_api", "-s", "5"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "sf_debug_api: unknown command '5'.\n");
  // Without -s the 5 goes in as a number, so the complaint is about its type and not about an
  // unknown name.
  auto number = run_process({brimlow(), "query", "sf_debug_api", "5"});
  EXPECT_EQ(number.err, "sf_debug_api: the command must be a text.\n");
  EXPECT_EQ(run_process({brimlow(), "query", "-s"}).status, 2);
}

TEST(QueryCommand, AnswersAreOneLineUnlessAskedToBePretty) {
  auto compact = run_process({brimlow(), "query", "sf_get_check_sum", "chart", "6"});
  ASSERT_EQ(compact.status, 0) << compact.err;
  // The first newline being the last character proves that there is exactly one, at the end.
  EXPECT_EQ(compact.out.find('\n'), compact.out.size() - 1) << compact.out;
  auto pretty = run_process({brimlow(), "query", "--pretty", "sf_get_check_sum", "chart", "6"});
  ASSERT_EQ(pretty.status, 0) << pretty.err;
  EXPECT_GT(std::count(pretty.out.begin(), pretty.out.end(), '\n'), 4);
  EXPECT_NE(pretty.out.find("\n  \"class\": \"double\""), std::string::npos) << pretty.out;
  EXPECT_EQ(nlohmann::json::parse(pretty.out), nlohmann::json::parse(compact.out));
}

}  // namespace
