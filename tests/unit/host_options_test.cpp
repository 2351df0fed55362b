/*
 * Feeds short command lines to the host's option parser, one test for each row of a table, and
 * checks that the usage text names each option in the spec list. A row's arguments go through
 * parse, which turns them into an argc and argv pair. The outcome is then compared by the start of
 * the error or by the last option recorded.
 */
#include "host/port/host_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct OptionCase {
  const char* label;
  std::vector<std::string> args;
  bool ok;
  const char* expect;  // the error's start, or "name=value" of the last option given
};

host::ParsedOptions parse(std::vector<std::string> args) {
  // The program name goes in first: the insertion moves the strings, so pointers taken earlier
  // would dangle.
  args.insert(args.begin(), "quorblex");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return host::parseOptions(static_cast<int>(argv.size()), argv.data());
}

class HostOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(HostOptions, ParseAsDocumented) {
  const OptionCase& c = GetParam();
  host::ParsedOptions parsed = parse(c.args);
  ASSERT_EQ(parsed.ok, c.ok) << parsed.error;
  if (!c.ok) {
    // Searching backwards from position 0 can match only there, so this tests a prefix.
    EXPECT_EQ(parsed.error.rfind(c.expect, 0), 0u) << "the one-line report: " << parsed.error;
    return;
  }
  // A flag leaves nothing after the sign: "--fullscreen" is recorded under its main name and gives
  // "full-screen=".
  std::string last = parsed.given.empty() ? "" : parsed.given.back().first + "=" + parsed.given.back().second;
  EXPECT_EQ(last, c.expect);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostOptions,
    testing::Values(OptionCase{"GameSwitchesAreNotTheHosts", {"-f", "-df", "-s", "x", "-", "--"}, true, ""},
                    OptionCase{"AFlag", {"-f", "--version"}, true, "version="},
                    OptionCase{"UnknownOption", {"--fly"}, false, "unknown option --fly"},
                    OptionCase{"AFlagTakesNoValue", {"--help=yes"}, false, "--help takes no value"},
                    OptionCase{"TheUsualSpellingOfFullScreen", {"--fullscreen"}, true, "full-screen="},
                    OptionCase{"AnAliasTakesNoValueEither", {"--fullscreen=1"}, false, "--full-screen takes no value"},
                    OptionCase{"TheDataFolder", {"--data=/opt/q", "-h"}, true, "data=/opt/q"},
                    OptionCase{"TheScreenshotFolder", {"--screenshot-dir", "shots"}, true, "screenshot-dir=shots"}),
    [](const testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.label); });

TEST(HostOptionsUsage, ListsEveryOption) {
  std::string usage = host::usageText();
  for (const host::OptionSpec& option : host::optionSpecs())
    EXPECT_NE(usage.find("--" + std::string(option.name)), std::string::npos) << option.name;
}

}  // namespace
