// The replay file: what the writer puts down the reader takes back, and a
// file that is cut, damaged or of another version reads as such.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/replay/replay_file.h"

namespace {

using host::ReplayProblem;

// Values that strain the text format: the largest 32-bit seed, a switch with a space, one with a
// percent sign and one with a byte outside ASCII. The damage cases further down search the written
// text for pieces of this header, so a change here must be carried over to them.
host::ReplayHeader sampleHeader() {
  host::ReplayHeader h;
  h.version = "1.2.3";
  h.start = 1798172519123456789;
  h.seed = 4294967295u;
  h.data = {{"quorblex.pic", std::string(64, 'a'), host::ReplayDataFile::DATA},
            {"quorblex.w5", std::string(64, '0'), host::ReplayDataFile::CURRENT},
            {"quorblex.mod", "", host::ReplayDataFile::MISSING}};
  h.switches = {"-f", "two words", "", "100%", "\xe9"};
  // The explicit length keeps the bytes after the NUL, where a plain literal would stop at "x".
  // The five bytes are written in hex as 78000d0aff, which the odd hex case cuts by one digit.
  h.driveC = {{"zentrova", true, ""},
              {"zentrova/a b.cfg", false, std::string("x\0\r\n\xff", 5)},
              {"zentrova/empty", false, ""}};
  return h;
}

// A replay written to memory by the writer.
std::string written(const host::ReplayHeader& h, bool finish) {
  // open_memstream sets buffer and size only when the stream is flushed or closed, and the memory
  // it allocates is the caller's to free.
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* f = open_memstream(&buffer, &size);
  {
    // The writer lives in a block of its own so that it is destroyed before buffer and size are
    // read. This function never closes f itself, so it counts on the writer to have flushed or
    // closed it by then.
    host::ReplayWriter w(f);
    w.header(h);
    // Comes out as "at 3 key q", the line that the damage cases change, remove or turn into a
    // typed one.
    host::ScriptEvent key;
    key.retrace = 3;
    key.ascii = 'q';
    w.event(key);
    host::ScriptEvent check;
    check.retrace = 70;
    check.kind = host::ScriptEvent::CHECK;
    check.check = 0xdeadbeef;
    w.event(check);
    // Three bytes, 03 5a 00, written as 035a00. The first number is the look, which has to rise
    // from one read to the next: turning the 4 below into a second 1 is reported as out of order.
    w.read({1, "zentrova/quorblex.top", host::DriveCRead::FILE, std::string("\x03Z\0", 3)});
    w.read({4, "zentrova/gone", host::DriveCRead::NONE, ""});
    // Without finish the text has its events and reads but no trailer, as when a recording is
    // broken off.
    if (finish)
      w.finish({{"zentrova/quorblex.top", std::string(64, 'b')}, {"zentrova/tmp", ""}},
               {host::ReplayExit::END, 143, 123456789, 0x0badf00d});
  }
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

// Expects the entries read back to be those written, one by one, in each of
// the fields named.
template <typename Entry, typename... Field>
void expectSameEntries(const std::vector<Entry>& read, const std::vector<Entry>& written, Field Entry::*... fields) {
  // A fatal failure here leaves only this helper, so the callers wrap it in
  // ASSERT_NO_FATAL_FAILURE to stop as well. The sizes must agree first because the loop indexes
  // both vectors by the size of one.
  ASSERT_EQ(read.size(), written.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    // The lambda is generic because the member pointers differ in type, such as a string and a
    // bool; the fold below calls it once for each field.
    const auto same = [&](auto field) { EXPECT_EQ(read[i].*field, written[i].*field); };
    (same(fields), ...);
  }
}

// One full round trip, then two harmless edits of the same text. The version passed to the reader
// has to equal the header's, or the result would be OTHER_VERSION instead of NONE.
TEST(ReplayFile, WhatIsWrittenReadsBack) {
  const host::ReplayHeader h = sampleHeader();
  host::ReplayReading r = host::readReplay(written(h, true), "1.2.3");
  ASSERT_EQ(r.problem, ReplayProblem::NONE) << r.message;
  EXPECT_TRUE(r.replay.whole);
  EXPECT_EQ(r.replay.header.seed, h.seed);
  EXPECT_EQ(r.replay.header.switches, h.switches);
  ASSERT_NO_FATAL_FAILURE(expectSameEntries(r.replay.header.driveC, h.driveC, &host::ReplayEntry::path,
                                            &host::ReplayEntry::folder, &host::ReplayEntry::bytes));
  ASSERT_EQ(r.replay.events.size(), 2u);
  EXPECT_EQ(r.replay.events[1].check, 0xdeadbeefu);
  EXPECT_EQ(r.replay.header.start, h.start);
  ASSERT_NO_FATAL_FAILURE(expectSameEntries(r.replay.header.data, h.data, &host::ReplayDataFile::name,
                                            &host::ReplayDataFile::sha256, &host::ReplayDataFile::from));
  ASSERT_EQ(r.replay.reads.size(), 2u);
  EXPECT_EQ(r.replay.reads[0].look, 1);
  EXPECT_EQ(r.replay.reads[0].bytes, std::string("\x03Z\0", 3));
  EXPECT_EQ(r.replay.reads[1].found, host::DriveCRead::NONE);
  ASSERT_EQ(r.replay.written.size(), 2u);
  EXPECT_EQ(r.replay.written[0].sha256, std::string(64, 'b'));
  EXPECT_EQ(r.replay.written[1].sha256, "") << "a file the game removed";
  // The exit is optional in the reading, so its presence is asserted before it is dereferenced.
  ASSERT_TRUE(r.replay.exit);
  EXPECT_EQ(r.replay.exit->how, host::ReplayExit::END);
  EXPECT_EQ(r.replay.exit->status, 143);
  EXPECT_EQ(r.replay.exit->time, 123456789);
  EXPECT_EQ(r.replay.exit->check, 0x0badf00du);

  // Comments, blank lines, CR LF line ends and snaps leave it whole.
  std::string edited = written(h, true);
  // Goes in just before the check event's line, so retrace 50 falls between the events at 3 and 70
  // and the order of times holds.
  edited.insert(edited.find("at 70"), "\n# looked here\nat 50 snap here\r\n");
  r = host::readReplay(edited, "1.2.3");
  EXPECT_EQ(r.problem, ReplayProblem::NONE) << r.message;
  EXPECT_TRUE(r.replay.whole);

  // A whole file that only lost its last line end is still whole.
  std::string unended = written(h, true);
  unended.pop_back();
  r = host::readReplay(unended, "1.2.3");
  EXPECT_EQ(r.problem, ReplayProblem::NONE) << r.message;
  EXPECT_TRUE(r.replay.whole);
}

// Each row is a text and the verdict it must get. A file that merely stops early is no problem,
// just not whole; one that contradicts itself is DAMAGED; one with another format or program
// version is OTHER_VERSION.
TEST(ReplayFile, CutDamagedAndForeignFilesReadAsSuch) {
  const std::string whole = written(sampleHeader(), true);
  const std::string cut = written(sampleHeader(), false);
  // Edits the first match in a copy of the whole file. If the writer's format changes and the
  // piece is no longer found, replace throws std::out_of_range, so a row can't quietly test an
  // unedited file.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = whole;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  struct Case {
    const char* what;
    std::string text;
    ReplayProblem problem;
    const char* message;
  };
  // Most rows make a single edit, so that one rule is broken at a time. The short hash row, for
  // instance, cuts the 64 zeros of quorblex.w5 to two, and the odd hex row leaves nine digits,
  // which can't pair up into bytes.
  const Case cases[] = {
      {"no trailer", cut, ReplayProblem::NONE, ""},
      {"half a line", cut + "at 9 ke", ReplayProblem::NONE, ""},
      {"half a trailer", whole.substr(0, whole.size() - 3), ReplayProblem::NONE, ""},
      {"empty", "", ReplayProblem::DAMAGED, "empty"},
      {"a key script", "at 1 key a\n", ReplayProblem::DAMAGED, "not a replay"},
      {"a changed key", replaced("key q", "key w"), ReplayProblem::DAMAGED, "do not match"},
      {"a removed line", replaced("at 3 key q\n", ""), ReplayProblem::DAMAGED, "do not match"},
      {"a line after the end", whole + "at 99 key a\n", ReplayProblem::DAMAGED, "after the end"},
      {"a path above drive C", replaced("zentrova/empty", "zentrova/../../x"), ReplayProblem::DAMAGED,
       "leaves drive C"},
      {"an absolute path", replaced("file zentrova/empty", "file /etc/x"), ReplayProblem::DAMAGED, "leaves drive C"},
      {"odd hex", replaced("78000d0aff", "78000d0af"), ReplayProblem::DAMAGED, "not hex"},
      {"no seed", replaced("# seed 4294967295\n", ""), ReplayProblem::DAMAGED, "header is not complete"},
      {"no start", replaced("# start 1798172519123456789\n", ""), ReplayProblem::DAMAGED, "header is not complete"},
      {"a data file of another name", replaced("data quorblex.w5", "data quorblex.w6"), ReplayProblem::DAMAGED,
       "the data line"},
      {"a short hash", replaced(std::string(64, '0'), "00"), ReplayProblem::DAMAGED, "the data line"},
      {"a read above drive C", replaced("read 4 zentrova/gone", "read 4 ../gone"), ReplayProblem::DAMAGED,
       "leaves drive C"},
      {"reads out of order", replaced("read 4 ", "read 1 "), ReplayProblem::DAMAGED, "order of the game's looks"},
      {"a read that is not hex", replaced("035a00", "035a0g"), ReplayProblem::DAMAGED, "not hex"},
      {"a written path above drive C", replaced("wrote zentrova/tmp", "wrote /tmp"), ReplayProblem::DAMAGED,
       "leaves drive C"},
      {"an exit without its check", replaced(" 0badf00d\n", "\n"), ReplayProblem::DAMAGED, "the exit line"},
      {"a typed line", replaced("at 3 key q", "at 3 type qq"), ReplayProblem::DAMAGED, "one event a line"},
      {"another format", replaced("replay 2", "replay 1"), ReplayProblem::OTHER_VERSION,
       "replay format 1; this quorblex reads format 2"},
      {"another version", replaced("version 1.2.3", "version 1.2.4"), ReplayProblem::OTHER_VERSION,
       "recorded by quorblex 1.2.4; this is quorblex 1.2.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::ReplayReading r = host::readReplay(c.text, "1.2.3");
    EXPECT_EQ(r.problem, c.problem) << r.message;
    // The expected words may stand anywhere in the message, so its wording around them is free to
    // change.
    EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    // What came before the cut must survive: the key at 3 and the check at 70 are kept, while the
    // half line "at 9 ke" adds no third event.
    if (c.problem == ReplayProblem::NONE) {
      EXPECT_FALSE(r.replay.whole);
      EXPECT_EQ(r.replay.events.size(), 2u);
    }
  }
}

}  // namespace
