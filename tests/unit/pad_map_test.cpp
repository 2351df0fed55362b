// The [keys] and [pad] sections of the port's settings: what each line
// remaps, and a line that cannot be taken reported in one line with its
// entry's default kept.
#include "host/window/pad_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/port/port_config.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Both maps hold an index into host::gameKeys(), and a negative one means no key, which prints as
// "-"; the expected "a=-" is a button whose entry is negative.
std::string keyName(int index) { return index < 0 ? "-" : host::gameKeys()[static_cast<size_t>(index)].name; }

// SDL's game controller API treats the triggers as axes and has no button names for them, so they
// are named here before the cast to SDL_GameControllerButton.
std::string buttonName(int b) {
  if (b == host::PAD_LEFT_TRIGGER) return "lefttrigger";
  if (b == host::PAD_RIGHT_TRIGGER) return "righttrigger";
  return SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b));
}

// What a map changes from the defaults, in a few words.
std::string describe(const host::KeyMap& keys, const host::PadMap& pad) {
  // The baseline is a default PadMap, so the expected strings hold differences from the built-in
  // layout: "dash = righttrigger, x" shows just righttrigger=dash, because x gives dash already. A
  // change of default means new expected strings.
  const host::PadMap defaults;
  std::string out;
  // Keys have no defaults to compare with here, so each entry is printed in the container's order.
  // For the WASD case that has to be the order of the file's lines: W, A, S, D.
  for (const auto& [code, key] : keys) out += std::string(SDL_GetScancodeName(code)) + ":" + keyName(key) + " ";
  for (int b = 0; b < host::PAD_BUTTONS; ++b) {
    // Buttons come out in index order and not in the file's order, plain entry before shifted.
    // With "eyes = y" button a loses eyes and prints "a=-", then y, which gives help by default,
    // prints "y=eyes".
    if (pad.plain[b] != defaults.plain[b]) out += buttonName(b) + "=" + keyName(pad.plain[b]) + " ";
    if (pad.shifted[b] != defaults.shifted[b]) out += "shift+" + buttonName(b) + "=" + keyName(pad.shifted[b]) + " ";
  }
  if (pad.shift != defaults.shift) out += "shift:" + buttonName(pad.shift) + " ";
  if (pad.stick != defaults.stick) out += "stick:" + std::to_string(pad.stick) + " ";
  return out;
}

// The changes are compared whole with describe()'s result, so they need the space that follows
// each item, the last one included.
struct Case {
  const char* label;
  const char* file;
  const char* changes;
  const char* report;  // a part of the one line reported, "" for none
};

TEST(PadMap, SettingsFileCases) {
  const Case cases[] = {
      {"nothing remapped", "scaling = sharp\n", "", ""},
      {"the arrows to WASD", "[keys]\nup = W\nleft = A\ndown = S\nright = D\n", "W:up A:left S:down D:right ", ""},
      {"several keys, any case", "[keys]\neyes = space, Left Ctrl\n", "Space:eyes Left Ctrl:eyes ", ""},
      {"a key named again gives the later", "[keys]\nup = W\ndown = W\n", "W:down ", ""},
      {"a key that does not exist", "[keys]\nup = Wobble\nleft = A\n", "A:left ", "no key \"Wobble\" for up"},
      {"a game key that does not exist", "[keys]\njump = J\n", "", "[keys] has no game key \"jump\""},
      {"a port key in the section is no game key", "[keys]\nscaling = nearest\n", "", "no game key \"scaling\""},
      {"pause from a key", "[keys]\npause = P\n", "P:pause ", ""},
      {"a button moved: its old one gives nothing", "[pad]\neyes = y\n", "a=- y=eyes ", ""},
      {"a trigger as a button", "[pad]\ndash = righttrigger, x\n", "righttrigger=dash ", ""},
      {"the answers are taken with shift", "[pad]\nyes = x\n", "shift+a=- shift+x=yes ", ""},
      {"another shift and stick", "[pad]\nshift = rightshoulder\nstick = right\n", "shift:rightshoulder stick:2 ", ""},
      {"no stick walks", "[pad]\nstick = none\n", "stick:0 ", ""},
      {"a stick that is not there", "[pad]\nstick = middle\n", "", "stick takes left, right or none"},
      {"a button that does not exist", "[pad]\neyes = zz\n", "", "no pad button \"zz\" for eyes; eyes keeps"},
      {"a key given no button", "[pad]\nhelp =\n", "y=- ", ""},
      {"two buttons for shift", "[pad]\nshift = a, b\n", "", "shift takes one button"},
      {"sections after the port's keys, and one of nobody's",
       "scaling = integer\n[keys]\nup = W\n[colours]\nsky = green\n[pad]\nstop = a\n", "W:up a=stop b=- ", ""},
  };
  const fs::path path = testTempPath("pad-map.conf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The temporary stream is closed at the end of this statement, so the load below sees the full
    // text, and trunc clears what the case before left in the shared path.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.file;
    host::PortConfig config;
    // A bad line in [keys] or [pad] is no fault of the load: it returns an empty report, and the
    // line is judged later by keyMapFrom or padMapFrom.
    ASSERT_EQ(config.load(path.string()), "") << "the port's own keys still read";
    std::vector<std::string> reports;
    // "q.conf" is not the path that was loaded; it is the name the reports have to quote. Both
    // calls append to one vector, so the count below covers the two sections together.
    const host::KeyMap keys = host::keyMapFrom(config.bindings(), "q.conf", reports);
    const host::PadMap pad = host::padMapFrom(config.bindings(), "q.conf", reports);
    EXPECT_EQ(describe(keys, pad), c.changes);
    if (*c.report) {
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_NE(reports[0].find(c.report), std::string::npos) << reports[0];
      EXPECT_EQ(reports[0].rfind("quorblex: q.conf:", 0), 0u) << "where: " << reports[0];
      EXPECT_EQ(reports[0].find('\n'), std::string::npos) << "one line";
    } else {
      // The streamed reports[0] is evaluated when the expectation fails, that is when the vector
      // has an element, so an empty one is not indexed.
      EXPECT_TRUE(reports.empty()) << reports[0];
    }
  }
  fs::remove(path);
}

TEST(PadMap, SectionsAreKeptAsTheyStoodAndNewKeysGoAboveThem) {
  const fs::path path = testTempPath("sections.conf");
  const std::string sections = "[keys]\n# mine\nup = W   \n\n[pad]\neyes = y\n";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "scaling = integer\n" << sections;
  host::PortConfig config;
  ASSERT_EQ(config.load(path.string()), "");
  EXPECT_EQ(config.settings().scaling, "integer");
  const std::string text = config.text();
  // Without this the unsigned subtraction below could wrap, and substr would throw for a start
  // past the end.
  ASSERT_GE(text.size(), sections.size());
  EXPECT_EQ(text.substr(text.size() - sections.size()), sections) << text;
  // full_screen is not in the input, so text() adds it; a result of npos, the largest value, would
  // fail the comparison too.
  EXPECT_LT(text.find("full_screen = "), text.find("[keys]")) << "a key added stays the port's";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  host::PortConfig again;
  ASSERT_EQ(again.load(path.string()), "");
  EXPECT_EQ(again.text(), text) << "read back as written";
  EXPECT_EQ(again.bindings().size(), 2u);
  fs::remove(path);
}

// A header of any name, even an empty one, starts the sections: a port key
// below it is not read, so that what the port remembers (written above the
// first header) is what the next run reads.
TEST(PadMap, WhatThePortRemembersIsNotHiddenBelowAHeader) {
  const fs::path path = testTempPath("header.conf");
  for (const char* header : {"[]", "[ ]", "[colours]", "[keys]"}) {
    SCOPED_TRACE(header);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << header << "\nfull_screen = no\n";
    host::PortConfig config;
    ASSERT_EQ(config.load(path.string()), "");
    config.remember(true, 0, 0, 0);
    ASSERT_TRUE(config.save());
    host::PortConfig again;
    ASSERT_EQ(again.load(path.string()), "");
    EXPECT_TRUE(again.settings().fullScreen) << "full screen remembered\n" << config.text();
  }
  fs::remove(path);
}

// Files put together from the pieces a player might write, well and badly:
// every one reads with a defined outcome, and one that read is written back
// so that it reads the same again, its sections' lines untouched.
TEST(PadMap, AnyMixOfSectionsAndLinesReadsAndRoundTrips) {
  const char* pieces[] = {"[keys]",
                          "[pad]",
                          "[other]",
                          "[",
                          "]",
                          "[]",
                          "up = W",
                          "up=",
                          "= W",
                          "eyes = Space, ,",
                          "stick = right",
                          "shift = a, b",
                          "dash = righttrigger",
                          "jump = J",
                          "scaling = integer",
                          "scaling = huge",
                          "window_size = 2",
                          "# comment",
                          "; comment",
                          "",
                          "   ",
                          "no equals",
                          "up = W, Keypad 8, Wobble",
                          "window_position = 10,20",
                          "\t[keys]\t",
                          "screenshot_dir = ~/s",
                          "[]",
                          "full_screen = yes"};
  const fs::path path = testTempPath("mixed.conf");
  uint32_t seed = 12345;
  // The comma operator steps the generator, then yields its upper 16 bits, as the low bits of such
  // a generator repeat quickly. The fixed seed and wrapping unsigned arithmetic give the same 400
  // files in each run.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  int read = 0;
  for (int run = 0; run < 400; ++run) {
    std::string text;
    for (int n = static_cast<int>(next() % 12); n > 0; --n)
      text += std::string(pieces[next() % std::size(pieces)]) + "\n";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    host::PortConfig config;
    const std::string report = config.load(path.string());
    std::vector<std::string> reports;
    // The maps are thrown away: the calls have to return for whatever bindings the load left, also
    // for a refused file.
    host::keyMapFrom(config.bindings(), "q.conf", reports);
    host::padMapFrom(config.bindings(), "q.conf", reports);
    if (!report.empty()) {
      EXPECT_TRUE(config.bindings().empty()) << "a file that did not read remaps nothing\n" << text;
      continue;
    }
    ++read;
    const std::string written = config.text();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << written;
    host::PortConfig again;
    ASSERT_EQ(again.load(path.string()), "") << text << "---\n" << written;
    EXPECT_EQ(again.text(), written) << text;
    ASSERT_EQ(again.bindings().size(), config.bindings().size()) << text;
    for (std::size_t i = 0; i < config.bindings().size(); ++i)
      EXPECT_EQ(again.bindings()[i].name + "=" + again.bindings()[i].value,
                config.bindings()[i].name + "=" + config.bindings()[i].value)
          << text;
  }
  // Refused files skip the round trip, so without this count the test could pass having tried
  // none.
  EXPECT_GT(read, 100) << "enough of them read to try the round trip";
  fs::remove(path);
}

}  // namespace
