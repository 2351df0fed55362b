// The virtual clock, the keyboard buffer, the text console, the mouse driver
// and the runtime's heap, error report and random generator, all on the
// quiet virtual machine that unit tests get.
#include <gtest/gtest.h>

#include <vector>

#include "host/pc/host.h"
#include "host/pc/machine.h"

namespace {

using host::Nanos;

Nanos now() { return host::machine().now(); }

void drainKeys() {
  auto& s = host::state();
  s.keyCount = 0;
  s.pendingScan = -1;
}

TEST(PlatformClock, RetraceStartsAreExact) {
  EXPECT_EQ(host::retraceStart(0), 0);
  EXPECT_EQ(host::retraceStart(1), 14268184);  // floor(1e12 / 70086)
  EXPECT_EQ(host::retraceStart(2), 28536369);
  EXPECT_EQ(host::retraceStart(70086), 1000000000000);                    // 70.086 a second
  EXPECT_EQ(host::retraceStart(70086LL * 1000000), 1000000000000000000);  // no overflow
  for (int64_t n : {0LL, 1LL, 2LL, 12345LL, 70085LL, 70086LL, 1000000007LL}) {
    Nanos t = host::retraceStart(n);
    EXPECT_EQ(host::nextRetraceAfter(t - 1), n) << n;
    EXPECT_EQ(host::nextRetraceAfter(t), n + 1) << n;  // at a start: the following one
  }
}

TEST(PlatformClock, WaitsMoveTheClockExactly) {
  hostWaitRetrace();
  Nanos start = now();
  int64_t n = host::nextRetraceAfter(start - 1);
  ASSERT_EQ(host::retraceStart(n), start);
  hostWaitRetrace();  // called exactly at a retrace start: waits a whole frame
  EXPECT_EQ(now(), host::retraceStart(n + 1));

  Nanos before = now();
  hostDelay(10);
  EXPECT_EQ(now() - before, 10000000);
  hostDelay(0);
  EXPECT_EQ(now() - before, 10000000);
  hostWaitRetrace();  // from part way through a frame: the next start
  EXPECT_EQ(now(), host::retraceStart(host::nextRetraceAfter(before + 10000000)));

  drainKeys();
  before = now();
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(hostKeyPressed());
  EXPECT_EQ(now() - before, 100 * 10000);  // each empty key test: 10 us
  host::pushKey('a', 0);
  before = now();
  EXPECT_TRUE(hostKeyPressed());
  EXPECT_EQ(now(), before);  // a key test that finds a key costs nothing
  drainKeys();
}

TEST(PlatformKeyboard, BufferHoldsFifteenAndExtendedKeysComeAsTwoBytes) {
  drainKeys();
  for (int i = 0; i < 20; ++i) host::pushKey(static_cast<uint8_t>('a' + i), 0);
  EXPECT_EQ(host::state().keyCount, 15);
  std::string read;
  while (hostKeyPressed()) read += static_cast<char>(hostReadKey());
  EXPECT_EQ(read, "abcdefghijklmno");  // the five pressed into a full buffer are lost

  host::pushKey(0, 59);  // F1
  host::pushKey(13, 0);  // Enter
  EXPECT_EQ(hostReadKey(), 0);
  EXPECT_TRUE(hostKeyPressed());  // the scan code waits
  EXPECT_EQ(hostReadKey(), 59);
  EXPECT_EQ(hostReadKey(), 13);
  EXPECT_FALSE(hostKeyPressed());
}

TEST(PlatformKeyboard, BufferWrapsAround) {
  drainKeys();
  for (int round = 0; round < 40; ++round) {
    host::pushKey(static_cast<uint8_t>(round + 1), 0);
    EXPECT_EQ(hostReadKey(), round + 1);
  }
}

// ---- Console and display -------------------------------------------------

uint32_t pixel(int x, int y) {
  std::vector<uint32_t> rgb;
  int w = 0, h = 0;
  host::renderDisplay(rgb, w, h);
  EXPECT_EQ(w, 720);
  EXPECT_EQ(h, 400);
  return rgb[static_cast<std::size_t>(y) * w + x];
}

TEST(PlatformConsole, LinesScrollUpAndWrap) {
  hostSetVideoMode(VIDEO_MODE_TEXT);
  for (int i = 1; i <= 26; ++i) EXPECT_EQ(hostConsoleWriteLine("line " + std::to_string(i)), 0);
  auto lines = host::textScreenLines();
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "line 3");  // two lines scrolled off the top
  EXPECT_EQ(lines[23], "line 26");
  EXPECT_EQ(lines[24], "");
  EXPECT_EQ(host::state().cursorRow, 24);

  hostSetVideoMode(VIDEO_MODE_TEXT);  // clears and homes the cursor
  hostConsoleWriteLine(std::string(85, 'x') + "   ");
  hostConsoleWriteLine("");
  hostConsoleWriteLine("end");
  lines = host::textScreenLines();
  EXPECT_EQ(lines[0], std::string(80, 'x'));
  EXPECT_EQ(lines[1], "xxxxx");  // trailing blanks cut
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "end");
}

TEST(PlatformConsole, TextColoursGoThroughTheAttributeMap) {
  hostSetVideoMode(VIDEO_MODE_TEXT);
  // Default text palette: bright white is DAC 63, the background DAC 0.
  uint8_t r, g, b;
  hostGetDac(63, r, g, b);
  EXPECT_EQ(r + g + b, 3 * 63);
  hostGetDac(20, r, g, b);  // brown, which colour 6 shows
  EXPECT_EQ(r, 42);
  EXPECT_EQ(g, 21);
  EXPECT_EQ(b, 0);

  hostSetDac(0, 8, 16, 32);
  hostSetDac(63, 20, 40, 60);
  hostSetDac(15, 1, 2, 3);  // not the entry bright white shows
  host::state().textAttribute = 0x0F;
  hostConsoleWriteLine(
      "\xDB"
      "A");                                                // a full block, then a letter
  const uint32_t background = 0x204182, white = 0x51A2F3;  // 6-bit to 8-bit, rounded
  EXPECT_EQ(pixel(3, 8), white);
  EXPECT_EQ(pixel(8, 8), white);           // the block runs on into the ninth column
  EXPECT_EQ(pixel(9 + 8, 8), background);  // a letter's ninth column is background
  EXPECT_EQ(pixel(5 * 9 + 4, 20), background);

  host::state().textAttribute = 0x16;  // brown on blue: DAC 20 on DAC 1
  hostSetDac(20, 63, 0, 0);
  hostSetDac(1, 0, 0, 63);
  hostConsoleWriteLine("\xDB ");
  EXPECT_EQ(pixel(4, 16 + 8), 0xFF0000u);
  EXPECT_EQ(pixel(9 + 4, 16 + 8), 0x0000FFu);
  host::state().textAttribute = 0x0F;
}

TEST(PlatformDisplay, GraphicsModeShowsThePageThroughTheDac) {
  hostSetVideoMode(VIDEO_MODE_GRAPHICS);
  EXPECT_EQ(hostVideoMode(), VIDEO_MODE_GRAPHICS);
  for (uint8_t v : VIDEO_PAGE) ASSERT_EQ(v, 0);
  uint8_t r, g, b;
  struct Entry {
    int index, r, g, b;
  } defaults[] = {{0, 0, 0, 0},   {6, 42, 21, 0},  {15, 63, 63, 63},  {16, 0, 0, 0},  {31, 63, 63, 63}, {32, 0, 0, 63},
                  {40, 63, 0, 0}, {104, 0, 0, 28}, {247, 11, 12, 16}, {248, 0, 0, 0}, {255, 0, 0, 0}};
  for (const auto& e : defaults) {
    hostGetDac(static_cast<uint8_t>(e.index), r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{e.r, e.g, e.b})) << e.index;
  }
  hostSetDac(200, 63 + 64, 32, 1);  // values above 63 keep their low six bits
  hostGetDac(200, r, g, b);
  EXPECT_EQ(r, 63);
  VIDEO_PAGE[320 * 199 + 319] = 200;
  std::vector<uint32_t> rgb;
  int w, h;
  host::renderDisplay(rgb, w, h);
  ASSERT_EQ(w * h, 64000);
  EXPECT_EQ(rgb[63999], 0xFF8204u);  // 63, 32, 1 -> 255, 130, 4
  EXPECT_EQ(rgb[0], 0u);
  hostSetVideoMode(VIDEO_MODE_TEXT);
}

// ---- Mouse driver --------------------------------------------------------

MouseRegisters call(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
  MouseRegisters regs;
  regs.ax = ax;
  regs.cx = cx;
  regs.dx = dx;
  hostMouseInterrupt(regs);
  return regs;
}

TEST(PlatformMouse, DriverFunctions) {
  auto& s = host::state();
  s.mousePresent = true;
  MouseRegisters reset = call(0);
  EXPECT_EQ(reset.ax, 0xFFFF);
  EXPECT_EQ(reset.bx, 2);

  struct Case {
    int x, y, buttons;
    uint16_t cx, dx, bx;
  } afterReset[] = {{0, 0, 0, 0, 0, 0},
                    {319, 99, 1, 638, 198, 1},
                    {319, 199, 3, 638, 199, 3},  // y clamped to the reset range 0..199
                    {100, 50, 2, 200, 100, 2},
                    {160, 0, 7, 320, 0, 3}};
  for (const auto& c : afterReset) {
    s.mouseX = c.x;
    s.mouseY = c.y;
    s.mouseButtons = c.buttons;
    MouseRegisters r = call(3);
    EXPECT_EQ(r.cx, c.cx) << c.x;
    EXPECT_EQ(r.dx, c.dx) << c.y;
    EXPECT_EQ(r.bx, c.bx);
  }

  call(7, 622, 0);  // bounds in either order
  call(8, 0, 382);
  s.mouseX = 319;
  s.mouseY = 199;
  MouseRegisters r = call(3);
  EXPECT_EQ(r.cx, 622);
  EXPECT_EQ(r.dx, 382);
  call(7, 100, 200);
  s.mouseX = 10;
  EXPECT_EQ(call(3).cx, 100);

  s.mousePresent = false;
  reset = call(0);
  EXPECT_EQ(reset.ax, 0);  // no driver: the reset reports no mouse
  s.mousePresent = true;
  call(0);
}

// ---- Heap, error report, random generator --------------------------------

TEST(PlatformRuntime, HeapBlocksAreZeroed) {
  auto* block = static_cast<uint8_t*>(hostGetMem(64000, "test"));
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(block[i], 0);
  EXPECT_NE(hostGetMem(0, "test"), nullptr);
}

TEST(PlatformRuntimeDeathTest, ErrorReportAndHeapLimit) {
  EXPECT_EXIT(runtimeError(2, "loadPictureFile"), testing::ExitedWithCode(2),
              "^Runtime error 002 at loadPictureFile\\.\n$");
  EXPECT_EXIT(ioCheck(101, "saveHighScores"), testing::ExitedWithCode(101),
              "^Runtime error 101 at saveHighScores\\.\n$");
  EXPECT_EXIT(
      {
        host::limitHeap(100000);
        hostGetMem(64000, "allocBackBuffer");
        hostGetMem(36000, "sprites");  // exactly up to the cap is fine
        hostGetMem(1, "wordLists");
      },
      testing::ExitedWithCode(203), "^Runtime error 203 at wordLists\\.\n$");
#ifndef __SANITIZE_ADDRESS__  // the sanitizer's allocator stops on such a request itself
  EXPECT_EXIT(
      {
        host::limitHeap(0);
        hostGetMem(static_cast<std::size_t>(-1) / 2, "huge");
      },
      testing::ExitedWithCode(203), "^Runtime error 203 at huge\\.\n$");
#endif
  ioCheck(0, "never");
}

TEST(PlatformRuntime, GeneratorIsDeterministic) {
  auto draw = [](uint32_t seed) {
    hostRandomSeed(seed);
    std::vector<uint32_t> v;
    for (int i = 0; i < 50; ++i) v.push_back(hostRandom(1000));
    v.push_back(static_cast<uint32_t>(hostRandomReal() * 1e9));
    return v;
  };
  EXPECT_EQ(draw(42), draw(42));
  EXPECT_NE(draw(42), draw(43));

  setenv("QUORBLEX_SEED", "42", 1);
  hostRandomize();
  uint16_t first = hostRandom(1000);
  unsetenv("QUORBLEX_SEED");
  EXPECT_EQ(first, draw(42)[0]);

  hostRandomSeed(7);
  int counts[20] = {};
  for (int i = 0; i < 20000; ++i) {
    uint16_t v = hostRandom(20);
    ASSERT_LT(v, 20);
    ++counts[v];
    double d = hostRandomReal();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
  }
  for (int c : counts) EXPECT_NEAR(c, 1000, 150);
  EXPECT_EQ(hostRandom(0), 0);
  EXPECT_EQ(hostRandom(1), 0);
}

}  // namespace
