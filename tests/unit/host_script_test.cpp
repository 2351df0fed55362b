// The key script and the scripted virtual machine: events, the capture, the
// ways the machine switches off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/input/key_script.h"
#include "host/pc/host.h"
#include "host/pc/machine.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using host::ScriptEvent;

// One script line and the key events it must give. An empty list means that the line is accepted
// but yields no event, as for a blank line or a comment.
struct Line {
  const char* text;
  std::vector<std::vector<int>> keys;  // {ascii, scan} per key event
};

TEST(PlatformScript, KeyLines) {
  // A plain key carries its character with scan 0; an extended key carries ascii 0 with its scan
  // code. F1 to F10 run from 59 to 68, but F11 jumps to 133. A # after a key name starts a
  // comment, while as the key itself, or inside typed text, it is a character. After "type" one
  // blank separates and the rest is text, so "type  x" gives a blank and an x.
  const Line lines[] = {
      {"at 5 key a", {{'a', 0}}},
      {"at 5 key Y", {{'Y', 0}}},
      {"at 5 key ;", {{';', 0}}},
      {"at 5 key #", {{'#', 0}}},
      {"at 5 key Space", {{32, 0}}},
      {"at 5 key esc  # any letter case", {{27, 0}}},
      {"at 5 key Enter", {{13, 0}}},
      {"at 5 key Tab", {{9, 0}}},
      {"at 5 key Backspace", {{8, 0}}},
      {"at 5 key F1", {{0, 59}}},
      {"at 5 key F10", {{0, 68}}},
      {"at 5 key F11", {{0, 133}}},
      {"at 5 key F12", {{0, 134}}},
      {"at 5 key Up", {{0, 72}}},
      {"at 5 key Down", {{0, 80}}},
      {"at 5 key Left", {{0, 75}}},
      {"at 5 key Right", {{0, 77}}},
      {"at 5 key Home", {{0, 71}}},
      {"at 5 key End", {{0, 79}}},
      {"at 5 key PgUp", {{0, 73}}},
      {"at 5 key PgDn", {{0, 81}}},
      {"at 5 key Ins", {{0, 82}}},
      {"at 5 key Del", {{0, 83}}},
      {"at 5 key code 255", {{255, 0}}},
      {"\tat 5 key ext 16\r", {{0, 16}}},
      {"at 5 type Hi #1", {{'H', 0}, {'i', 0}, {' ', 0}, {'#', 0}, {'1', 0}}},
      {"at 5 type  x", {{' ', 0}, {'x', 0}}},
      {"# a comment", {}},
      {"   ", {}},
  };
  for (const auto& line : lines) {
    std::vector<ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(host::parseKeyScript(line.text, events, error)) << line.text << ": " << error;
    std::vector<std::vector<int>> keys;
    for (const auto& e : events) {
      EXPECT_EQ(e.kind, ScriptEvent::KEY);
      // The characters of one "type" line share its retrace: nothing spreads them over later ones.
      EXPECT_EQ(e.retrace, 5);
      keys.push_back({e.ascii, e.scan});
    }
    EXPECT_EQ(keys, line.keys) << line.text;
  }
}

TEST(PlatformScript, OtherEventsAndOrder) {
  std::vector<ScriptEvent> events;
  std::string error;
  // The lines are out of order on purpose. The parser sorts by retrace and keeps file order among
  // equals, so the three events at 3 stay mouse, snap, close, while "at 9 end" moves from first to
  // last.
  ASSERT_TRUE(
      host::parseKeyScript("at 9 end\n"
                           "at 3 mouse 319 199 both\n"
                           "at 3 snap title-1\n"
                           "at 0 mouse 0 0 none\n"
                           "at 3 close # no more\n",
                           events, error))
      << error;
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].kind, ScriptEvent::MOUSE);
  EXPECT_EQ(events[0].retrace, 0);
  EXPECT_EQ(events[1].kind, ScriptEvent::MOUSE);  // same retrace: file order
  EXPECT_EQ(events[1].x, 319);
  EXPECT_EQ(events[1].y, 199);
  EXPECT_EQ(events[1].buttons, 3);
  EXPECT_EQ(events[2].kind, ScriptEvent::SNAP);
  EXPECT_EQ(events[2].name, "title-1");
  EXPECT_EQ(events[3].kind, ScriptEvent::CLOSE);
  EXPECT_EQ(events[4].kind, ScriptEvent::END);
  EXPECT_EQ(events[4].retrace, 9);
}

TEST(PlatformScript, BadLinesAreRefusedWithTheirNumber) {
  // Several entries sit just past a limit: key codes run from 1 to 255, x ends at 319 and y at
  // 199. Snap names become file names in the capture folder, so a slash or ".." is refused. Words
  // left over after a complete event are an error too, as in "end 1".
  const char* bad[] = {
      "key a",
      "at key a",
      "at -1 key a",
      "at 5x key a",
      "at 999999999999 key a",
      "at 5",
      "at 5 press a",
      "at 5 key",
      "at 5 key ab",
      "at 5 key F13",
      "at 5 key a b",
      "at 5 key code 0",
      "at 5 key code 256",
      "at 5 key ext",
      "at 5 key ext x",
      "at 5 type",
      "at 5 mouse 320 0 left",
      "at 5 mouse 0 200 left",
      "at 5 mouse 1 2",
      "at 5 mouse 1 2 middle",
      "at 5 snap",
      "at 5 snap ../x",
      "at 5 snap ..",
      "at 5 snap a b",
      "at 5 close now",
      "at 5 end 1",
      "at 5 check",
      "at 5 check 123456789",
      "at 5 check xyz",
      "at 5 check -1",
      "at 5 check 1 2",
  };
  for (const char* line : bad) {
    std::vector<ScriptEvent> events;
    std::string error;
    std::string script = std::string("# first\nat 1 key a\n") + line + "\n";
    EXPECT_FALSE(host::parseKeyScript(script, events, error)) << line;
    EXPECT_EQ(error.rfind("line 3 \"" + std::string(line) + "\"", 0), 0u) << error;
  }
}

// The writer and the parser agree: every event a recording can hold comes
// back as it went out.
// The grammar alone, as another script (the window's test pad) reads it:
// its reader sees each event line's retrace, event word and the words
// after it, never a blank or comment line, and a refusal names its line.
TEST(PlatformScript, TheLineGrammarServesAnotherScriptsEvents) {
  std::vector<std::string> seen;
  // The reader answers with an empty string to accept an event, or with the reason to refuse it.
  // number() takes the next word and checks its range, so done(), which asks whether words are
  // left, has to come after it.
  const host::ScriptEventReader reader = [&](int64_t retrace, std::string_view what, host::ScriptWords& words) {
    std::string event = std::to_string(retrace) + " " + std::string(what);
    int value = 0;
    if (what == "axis" && !words.number(value, -32768, 32767)) return std::string("axis needs a value");
    if (what == "axis") event += " " + std::to_string(value);
    if (!words.done()) return std::string("more after it");
    seen.push_back(event);
    return std::string();
  };
  std::string error;
  EXPECT_TRUE(host::readScriptLines("# a pad\r\n\nat 3 plug  # in\r\nat 7 axis -32768\n", reader, error)) << error;
  EXPECT_EQ(seen, (std::vector<std::string>{"3 plug", "7 axis -32768"}));
  // 40000 is above 32767, so number() fails and the reader's own text comes back behind the line
  // number and the quoted line. In the "at x" case below, the line grammar supplies the reason
  // itself.
  EXPECT_FALSE(host::readScriptLines("at 3 plug\nat 4 axis 40000\n", reader, error));
  EXPECT_EQ(error, "line 2 \"at 4 axis 40000\": axis needs a value");
  EXPECT_FALSE(host::readScriptLines("at x plug\n", reader, error));
  EXPECT_EQ(error, "line 1 \"at x plug\": N must be a retrace number");
}

TEST(PlatformScript, WrittenEventsParseBackTheSame) {
  std::vector<ScriptEvent> out;
  // Retraces are the index times 7, so they rise strictly and the parser's sorting cannot change
  // the order; back[i] can then be compared with out[i]. The returned pointer is good only until
  // the next add, which may move the vector's storage, so callers use it at once.
  auto add = [&](ScriptEvent::Kind kind, uint8_t ascii, uint8_t scan) {
    ScriptEvent e;
    e.retrace = static_cast<int64_t>(out.size()) * 7;
    e.kind = kind;
    e.ascii = ascii;
    e.scan = scan;
    out.push_back(e);
    return &out.back();
  };
  // ascii starts at 1 because 0 marks an extended key. The second loop covers those, scan 0
  // included, which makes 511 key events in all.
  for (int a = 1; a < 256; ++a) add(ScriptEvent::KEY, static_cast<uint8_t>(a), 0);
  for (int s = 0; s < 256; ++s) add(ScriptEvent::KEY, 0, static_cast<uint8_t>(s));
  for (int b = 0; b < 4; ++b) {
    ScriptEvent* m = add(ScriptEvent::MOUSE, 0, 0);
    m->x = 319 - b;
    m->y = b * 60;
    m->buttons = b;
  }
  // The first value has leading zero digits and the second has every bit set, so both ends of a
  // 32-bit check must survive being written and parsed.
  add(ScriptEvent::CHECK, 0, 0)->check = 0x0012abcd;
  add(ScriptEvent::CHECK, 0, 0)->check = 0xffffffff;
  add(ScriptEvent::SNAP, 0, 0)->name = "bug";
  add(ScriptEvent::CLOSE, 0, 0);
  add(ScriptEvent::END, 0, 0);

  std::string script;
  for (const ScriptEvent& e : out) script += host::formatScriptEvent(e) + "\n";
  std::vector<ScriptEvent> back;
  std::string error;
  ASSERT_TRUE(host::parseKeyScript(script, back, error)) << error;
  ASSERT_EQ(back.size(), out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const ScriptEvent &a = out[i], &b = back[i];
    EXPECT_TRUE(a.retrace == b.retrace && a.kind == b.kind && a.ascii == b.ascii && a.scan == b.scan && a.x == b.x &&
                a.y == b.y && a.buttons == b.buttons && a.name == b.name && a.check == b.check)
        << host::formatScriptEvent(a) << " came back as " << host::formatScriptEvent(b);
  }
  // Index 31 holds ascii 32, as the first loop starts at 1, and 31 * 7 = 217. Scan 59 is at index
  // 255 + 59 = 314, and 314 * 7 = 2198.
  EXPECT_EQ(host::formatScriptEvent(out[31]), "at 217 key Space");
  EXPECT_EQ(host::formatScriptEvent(out[255 + 59]), "at 2198 key F1");
}

// ---- The scripted machine, run in a child process ---------------------------

struct ScriptRun {
  fs::path dir;
  // The machine runs in a child process, so its memory is gone when the test looks. What it did is
  // known from its files and exit code alone.
  std::string log() const { return readFile(dir / "events.log"); }
};

// An earlier folder of this name is removed first, so that an old events.log or picture cannot
// pass for the result of this run. The temporary stream closes at the end of its statement, so the
// script is on disk before a machine reads it.
ScriptRun prepare(const std::string& name, const std::string& script) {
  ScriptRun run{testTempPath("quorblex_vm_" + name)};
  fs::remove_all(run.dir);
  fs::create_directories(run.dir);
  std::ofstream(run.dir / "keys") << script;
  return run;
}

// Starts the scripted machine; only ever called in a death-test child.
void startScripted(const ScriptRun& run, const fs::path& capture) {
  // These settings are made in the child, so they do not reach the test process or later tests.
  setenv("QUORBLEX_MACHINE", "virtual", 1);
  setenv("QUORBLEX_KEYS", (run.dir / "keys").c_str(), 1);
  setenv("QUORBLEX_CAPTURE", capture.c_str(), 1);
  int argc = 0;
  char** argv = nullptr;
  hostStart(argc, argv);
}

TEST(PlatformVirtualMachineDeathTest, KeysArriveAtTheirRetraceAndAreLogged) {
  ScriptRun run = prepare("keys", "at 2 key F1\nat 2 type ok\nat 4 snap frame\nat 5 close\n");
  // A failed expectation inside the child would not be counted by the parent, so wrong keys end it
  // with code 9 instead. Code 0 can come only from the close event, as the last loop has no other
  // way out.
  EXPECT_EXIT(
      {
        startScripted(run, run.dir);
        hostSetVideoMode(VIDEO_MODE_GRAPHICS);
        VIDEO_PAGE[0] = 15;
        while (!hostKeyPressed()) {
        }
        // The keys arrived with the first key test after retrace 2 began.
        if (hostReadKey() != 0 || hostReadKey() != 59 || hostReadKey() != 'o') std::exit(9);
        hostWaitRetrace();
        if (hostReadKey() != 'k') std::exit(9);
        for (;;) hostWaitRetrace();  // until the close event
      },
      testing::ExitedWithCode(0), "");
  // Times are in ms of the machine's own clock, with a retrace every 14.268. The third starts at
  // 42.804, where 'k' is read after the wait; the snap at 4 falls on 57.072 and the close at 5 on
  // 71.340. F1 takes two reads, 0 and then 59.
  EXPECT_EQ(run.log(),
            "0.000 mode 13h\n"
            "28.540 key 0\n"  // retrace 2 starts at 28.536 ms; the key tests step 10 us
            "28.540 key 59\n"
            "28.540 key 111\n"
            "42.804 key 107\n"
            "57.072 snap frame\n"
            "71.340 exit 0\n");
  std::ifstream vga(run.dir / "frame.vga", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(vga)), std::istreambuf_iterator<char>());
  // The capture is 320 * 200 = 64000 pixel bytes followed by 256 colours of three bytes. DAC
  // components have six bits, so full brightness is 63.
  ASSERT_EQ(bytes.size(), 64000u + 768u);
  EXPECT_EQ(bytes[0], 15);
  EXPECT_EQ(bytes[64000 + 15 * 3], 63);  // DAC entry 15 is white
  EXPECT_TRUE(fs::file_size(run.dir / "frame.png") > 0);
}

TEST(PlatformVirtualMachineDeathTest, SoundAndMusicCallsAreLogged) {
  ScriptRun run = prepare("sound", "");
  const std::string module = "QUORBLEX.MOD";  // in the current folder, the data folder
  EXPECT_EXIT(
      {
        startScripted(run, run.dir);
        fs::current_path(QUORBLEX_DATA_DIR);
        hostSound(800);
        hostDelay(10);
        hostSound(0);
        hostNoSound();
        hostMusicSetVolumes(1, 2, 3, 4);  // harmless with nothing playing
        hostMusicStop();
        hostMusicInit();
        if (hostMusicPlayFile("no such.mod", 7, 14000, 0, 4) == 0) std::exit(9);
        if (hostMusicPlayFile(module, 7, 14000, 0, 4) != 0) std::exit(8);
        if (hostMusicPlayFile(module, 7, 14000, 0, 4) != 2) std::exit(7);
        hostMusicStop();
        hostExit(0);
      },
      testing::ExitedWithCode(0), "");
  // The first part stops at "= " because the code for a file that cannot be played is not fixed
  // here; the child checks only that it is not 0. A second play while one is running gives 2. The
  // clock stays at 10.000, as the delay is the only call here that moves it.
  std::string log = run.log();
  std::string expected =
      "0.000 tone 800\n"
      "10.000 tone off\n"
      "10.000 tone off\n"
      "10.000 music volumes 1 2 3 4\n"
      "10.000 music stop\n"
      "10.000 music init\n"
      "10.000 music play no such.mod 7 14000 0 4 = ";
  EXPECT_EQ(log.substr(0, expected.size()), expected);
  EXPECT_NE(log.find("music play " + module + " 7 14000 0 4 = 0\n10.000 music play " + module +
                     " 7 14000 0 4 = 2\n10.000 music stop\n10.000 exit 0\n"),
            std::string::npos)
      << log;
}

TEST(PlatformVirtualMachineDeathTest, TextSnapEndAndTimeLimit) {
  ScriptRun run = prepare("text", "at 1 snap screen\nat 2 end\n");
  EXPECT_EXIT(
      {
        startScripted(run, run.dir / "made" / "here");
        hostSetVideoMode(VIDEO_MODE_TEXT);
        hostConsoleWriteLine("hello   ");
        for (;;) hostDelay(1);
      },
      testing::ExitedWithCode(250), "");
  std::ifstream txt(run.dir / "made" / "here" / "screen.txt");
  std::string first, second;
  std::getline(txt, first);
  std::getline(txt, second);
  EXPECT_EQ(first, "hello");
  EXPECT_EQ(second, "");

  ScriptRun quiet = prepare("quiet", "at 70086 mouse 1 1 left\n");  // 1000 s in
  EXPECT_EXIT(
      {
        startScripted(quiet, quiet.dir);
        for (;;) hostDelay(1000);
      },
      testing::ExitedWithCode(251), "600 s");
  // The 600 s count from the last script event, not from the start. That event is at 70086 *
  // 14.268 ms, about 999987 ms, so the limit is reached near 1599987, and the first whole 1000 ms
  // step after it is 1600000.
  EXPECT_NE(quiet.log().find("1600000.000 exit 251"), std::string::npos) << quiet.log();

  ScriptRun broken = prepare("broken", "at 1 key a\nat 2 kee b\n");
  // A bad script ends the machine during its start. If startScripted returned, the death test
  // would fail.
  EXPECT_EXIT(startScripted(broken, broken.dir), testing::ExitedWithCode(2), "line 2 \"at 2 kee b\"");
}

}  // namespace
