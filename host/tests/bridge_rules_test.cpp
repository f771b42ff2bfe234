#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/bridge_calls.h"
#include "platform/origin_rules.h"

namespace kv::platform {
namespace {

using nlohmann::json;

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

struct ParseCase {
  const char* label;
  std::string message;
  bool accepted;
  std::vector<std::string> args;
};

class ParseCallTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCallTest, DecodesArgumentsOrDropsTheMessage) {
  const ParseCase& c = GetParam();
  const auto call = bridge::parseCall(c.message, kToken);
  ASSERT_EQ(call.has_value(), c.accepted) << c.message;
  if (call) {
    EXPECT_EQ(call->name, "fn");
    EXPECT_EQ(call->args, c.args);
  }
}

json message(const json& token, const json& args) {
  return json{{"token", token}, {"name", "fn"}, {"args", args}};
}

// A message with its argument list written as the page's JSON.stringify writes it.
std::string written(const std::string& args) {
  return std::string(R"({"token":")") + kToken + R"(","name":"fn","args":[)" + args + "]}";
}

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

INSTANTIATE_TEST_SUITE_P(
    Messages, ParseCallTest,
    ::testing::Values(
        ParseCase{"strings", message(kToken, {"a", "نص عربي"}).dump(), true, {"a", "نص عربي"}},
        ParseCase{
            "other values keep their JSON text",
            message(kToken, json::parse(R"([5, true, null, {"k":[1,"x"]}, [], "\"q\""])")).dump(),
            true,
            {"5", "true", "null", R"({"k":[1,"x"]})", "[]", "\"q\""}},
        ParseCase{"no arguments", message(kToken, json::array()).dump(), true, {}},
        ParseCase{"wrong token", message("ffff", {"a"}).dump(), false, {}},
        ParseCase{"empty token", message("", {"a"}).dump(), false, {}},
        ParseCase{"token not text", message(1, {"a"}).dump(), false, {}},
        ParseCase{"args not a list", message(kToken, "a").dump(), false, {}},
        ParseCase{"no name", json{{"token", kToken}, {"args", json::array()}}.dump(), false, {}},
        ParseCase{"not JSON", "{token:", false, {}},
        // Half an emoji, cut by slice(), must not fail the whole call.
        ParseCase{
            "lone high surrogate", written(R"("a\ud83d","b")"), true, {"a" + kReplacement, "b"}},
        ParseCase{"lone low surrogate", written(R"("\uDE00x")"), true, {kReplacement + "x"}},
        ParseCase{"surrogate pair", written(R"("\ud83d\ude00")"), true, {"\xF0\x9F\x98\x80"}},
        ParseCase{"high before a pair",
                  written(R"("\ud83d\ud83d\ude00")"),
                  true,
                  {kReplacement + "\xF0\x9F\x98\x80"}},
        ParseCase{
            "high before another escape", written(R"("\ud83d\n")"), true, {kReplacement + "\n"}},
        ParseCase{"escaped backslash before u", written(R"("\\ud83d")"), true, {"\\ud83d"}},
        ParseCase{"surrogate in a nested value",
                  written(R"({"k":"\udc00"})"),
                  true,
                  {R"({"k":")" + kReplacement + R"("})"}},
        ParseCase{"not an object", "[1,2]", false, {}}),
    [](const auto& info) {
      std::string name = info.param.label;
      for (char& c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
      }
      return name;
    });

TEST(ParseCallTest, EmptyExpectedTokenAcceptsNothing) {
  EXPECT_FALSE(bridge::parseCall(message("", json::array()).dump(), ""));
}

class AnswerTest : public ::testing::Test {
 protected:
  bridge::Bindings bindings{
      {"pair",
       {2,
        [](const std::vector<std::string>& args) -> std::optional<json> {
          return json{{"first", args[0]}, {"second", args[1]}};
        }}},
      {"nothing", {0, [](const std::vector<std::string>&) { return std::nullopt; }}},
      {"throws",
       {0,
        [](const std::vector<std::string>&) -> std::optional<json> {
          throw std::runtime_error("disk full");
        }}},
      {"throwsOther",
       {0, [](const std::vector<std::string>&) -> std::optional<json> { throw 42; }}},
      {"badText",
       {0,
        [](const std::vector<std::string>&) -> std::optional<json> {
          return json(std::string("\xff\xfe"));
        }}},
  };
};

TEST_F(AnswerTest, RepliesForEveryKindOfCall) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    json reply;
  };
  const std::vector<Case> cases = {
      {"pair", {"a", "{\"k\":1}"}, {{"result", {{"first", "a"}, {"second", "{\"k\":1}"}}}}},
      {"pair", {"a"}, {{"error", "function arguments mismatch"}}},
      {"pair", {"a", "b", "c"}, {{"error", "function arguments mismatch"}}},
      {"nothing", {}, {{"result", nullptr}}},
      {"nothing", {"extra"}, {{"error", "function arguments mismatch"}}},
      {"unknown", {"x"}, {{"result", nullptr}}},
      {"throws", {}, {{"result", nullptr}}},
      {"throwsOther", {}, {{"result", nullptr}}},
  };
  for (const Case& c : cases) {
    const std::string reply = bridge::answer(bindings, {.name = c.name, .args = c.args});
    EXPECT_EQ(json::parse(reply), c.reply) << c.name << " with " << c.args.size() << " args";
  }
}

TEST_F(AnswerTest, InvalidUtf8InAResultStillAnswers) {
  const json reply = json::parse(bridge::answer(bindings, {.name = "badText", .args = {}}));
  ASSERT_TRUE(reply.at("result").is_string());
  EXPECT_EQ(reply.at("result").get<std::string>(), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(BindingScriptTest, NameAndTokenAreQuotedLiterals) {
  const std::string script = bridge::bindingScript("handler", "tok", "a\"];alert(1);//");
  EXPECT_NE(script.find(R"(const name = "a\"];alert(1);//";)"), std::string::npos) << script;
  EXPECT_NE(script.find(R"(const token = "tok";)"), std::string::npos);
}

TEST(NewTokenTest, IsLongRandomHex) {
  const std::string first = bridge::newToken();
  EXPECT_EQ(first.size(), 32U);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(first, bridge::newToken());
}

TEST(OriginOfTest, ReducesAddressesToTheirOrigin) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://127.0.0.1:38417/index.html", "http://127.0.0.1:38417"},
      {"HTTP://127.0.0.1:38417", "http://127.0.0.1:38417"},
      {"http://127.0.0.1:038417/x", "http://127.0.0.1:38417"},
      {"http://user:pw@127.0.0.1:38417/", "http://127.0.0.1:38417"},
      {"http://127.0.0.1:38417@evil.example/", "http://evil.example"},
      {"http://evil.example#@127.0.0.1:38417", "http://evil.example"},
      {"http://evil.example?@127.0.0.1:38417", "http://evil.example"},
      {"http://127.0.0.1:38417.evil.example/", ""},  // not a port: malformed
      {"http://127.0.0.1:384170/", "http://127.0.0.1:384170"},
      {"http://Example.COM:80/a", "http://example.com"},
      {"https://example.com:443", "https://example.com"},
      {"https://example.com:80", "https://example.com:80"},
      {"http://[::1]:8080/x", "http://[::1]:8080"},
      {"http://[::1]/x", "http://[::1]"},
      {"http://host:0/", "http://host:0"},
      {"blob:http://127.0.0.1:38417/uuid", ""},
      {"about:blank", ""},
      {"data:text/html,hi", ""},
      {"file:///etc/passwd", ""},
      {"http:/127.0.0.1:38417/", ""},
      {"http:///path", ""},
      {"", ""},
  };
  for (const auto& [uri, origin] : cases) EXPECT_EQ(originOf(uri), origin) << uri;
}

TEST(AllowListPatternTest, NamesSchemeAndHostOnly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://127.0.0.1:38417", "http://127.0.0.1/*"},
      {"http://127.0.0.1", "http://127.0.0.1/*"},
      {"https://Example.com:8443/path", "https://example.com/*"},
      {"http://[::1]:8080", "http://[::1]/*"},
      {"http://[::1]", "http://[::1]/*"},
      {"about:blank", ""},
  };
  for (const auto& [origin, pattern] : cases) {
    EXPECT_EQ(allowListPattern(origin), pattern) << origin;
  }
}

TEST(JudgeNavigationTest, KeepsTheWindowOnItsOrigin) {
  constexpr const char* kOwn = "http://127.0.0.1:38417";
  const std::vector<std::pair<std::string, NavigationVerdict>> cases = {
      {"http://127.0.0.1:38417/index.html", NavigationVerdict::Load},
      {"http://127.0.0.1:38417/", NavigationVerdict::Load},
      {"blob:http://127.0.0.1:38417/1234", NavigationVerdict::Load},
      {"http://127.0.0.1:38418/index.html", NavigationVerdict::OpenOutside},
      {"https://127.0.0.1:38417/", NavigationVerdict::OpenOutside},
      {"http://localhost:38417/", NavigationVerdict::OpenOutside},
      {"http://127.0.0.1:38417@evil.example/", NavigationVerdict::OpenOutside},
      {"https://wa.me/201000000000?text=x", NavigationVerdict::OpenOutside},
      {"mailto:a@example.com", NavigationVerdict::OpenOutside},
      {"tel:+201000000000", NavigationVerdict::OpenOutside},
      {"sms:+201000000000", NavigationVerdict::OpenOutside},
      {"blob:https://evil.example/1234", NavigationVerdict::Ignore},
      {"file:///etc/passwd", NavigationVerdict::Ignore},
      {"javascript:alert(1)", NavigationVerdict::Ignore},
      {"about:blank", NavigationVerdict::Ignore},
      {"data:text/html,hi", NavigationVerdict::Ignore},
      {"", NavigationVerdict::Ignore},
  };
  for (const auto& [uri, verdict] : cases) {
    EXPECT_EQ(judgeNavigation(uri, kOwn), verdict) << uri;
  }
}

TEST(JudgeNavigationTest, WithoutAnAllowedOriginNothingLoads) {
  EXPECT_EQ(judgeNavigation("http://127.0.0.1:38417/", ""), NavigationVerdict::OpenOutside);
  EXPECT_EQ(judgeNavigation("blob:null/1", "about:blank"), NavigationVerdict::Ignore);
}

}  // namespace
}  // namespace kv::platform
