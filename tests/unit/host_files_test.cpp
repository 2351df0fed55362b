// DOS paths on the host, DOS error numbers, and the runtime's text and
// record files.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "host/files/data_folder.h"
#include "host/pc/machine.h"
#include "host/pc/runtime_files.h"
#include "host/port/host_options.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a root of its own, with cwd as the current folder and drive C pointed at drive_c
// through the environment. SetUp does not create drive_c, so a test that writes there by host path
// must make it first or have used drive C already.
class PlatformFiles : public testing::Test {
 protected:
  void SetUp() override {
    root_ = testTempPath("quorblex_files");
    // Clears what an interrupted earlier run may have left, which would upset the tests for
    // missing files.
    fs::remove_all(root_);
    fs::create_directories(root_ / "cwd");
    oldCwd_ = fs::current_path();
    fs::current_path(root_ / "cwd");
    setenv("QUORBLEX_DRIVE_C", (root_ / "drive_c").c_str(), 1);
  }
  void TearDown() override {
    fs::current_path(oldCwd_);
    unsetenv("QUORBLEX_DRIVE_C");
    // Only some tests set this variable, but the environment belongs to the whole process, so it
    // is cleared after each of them.
    unsetenv("QUORBLEX_DATA");
    fs::remove_all(root_);
  }
  std::string driveC() const { return (root_ / "drive_c").string(); }
  // The temporary stream is closed at the end of the statement, so the bytes can be read by the
  // next one. The folder must already exist; a failed write is not reported here.
  void put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  fs::path root_, oldCwd_;
};

// A data file is read from the current folder first, else from the data
// folder (QUORBLEX_DATA here); drive C and writes never use the data folder.
TEST_F(PlatformFiles, ReadsMissingHereComeFromTheDataFolder) {
  fs::create_directories(root_ / "data");
  setenv("QUORBLEX_DATA", (root_ / "data").c_str(), 1);
  // The names split the cases: w3 is only in the data folder, w4 is in both places, and cfg is in
  // the data folder but is asked for on drive C.
  put(root_ / "data" / "quorblex.w3", "installed\r\n");
  put(root_ / "data" / "quorblex.w4", "installed\r\n");
  put(root_ / "data" / "quorblex.cfg", "installed\r\n");
  put(root_ / "cwd" / "quorblex.w4", "here\r\n");
  // Passes the error number out through err and returns an empty line when the file did not open.
  auto firstLine = [](std::string_view dosName, int& err) {
    TextFile file;
    std::string line;
    err = file.openRead(dosName);
    if (err == 0) file.readLine(line);
    return line;
  };
  int err = -1;
  EXPECT_EQ(firstLine("quorblex.w3", err), "installed") << "a file missing here comes from the data folder";
  EXPECT_EQ(err, 0);
  EXPECT_EQ(firstLine("QUORBLEX.W4", err), "here") << "the current folder's file wins";
  firstLine("quorblex.w5", err);
  EXPECT_EQ(err, 2) << "missing from both: file not found, as before";
  firstLine("c:\\quorblex.cfg", err);
  EXPECT_EQ(err, 2) << "a file of drive C never comes from the data folder";

  TextFile out;
  // quorblex.cfg exists only in the data folder at this point, so a write that searched as a read
  // does would overwrite the installed copy.
  ASSERT_EQ(out.create("quorblex.cfg"), 0);
  out.writeLine("new");
  ASSERT_EQ(out.close(), 0);
  EXPECT_EQ(readFile(root_ / "cwd" / "quorblex.cfg"), "new\r\n") << "a write goes to the current folder";
  EXPECT_EQ(readFile(root_ / "data" / "quorblex.cfg"), "installed\r\n") << "the data folder's file is untouched";
}

// --data=DIR names the data folder for one run, before QUORBLEX_DATA; the
// current folder still comes first, as the game expects.
TEST_F(PlatformFiles, TheDataOptionWinsOverTheEnvironment) {
  for (const char* name : {"named", "environment"}) fs::create_directories(root_ / name);
  put(root_ / "named" / "quorblex.w3", "named\r\n");
  put(root_ / "environment" / "quorblex.w3", "environment\r\n");
  put(root_ / "environment" / "quorblex.w5", "environment\r\n");
  put(root_ / "cwd" / "quorblex.w4", "here\r\n");
  put(root_ / "named" / "quorblex.w4", "named\r\n");
  setenv("QUORBLEX_DATA", (root_ / "environment").c_str(), 1);
  std::string program = "quorblex", option = "--data=" + (root_ / "named").string();
  // Laid out like the arguments of main: writable strings, with a null pointer after the last that
  // the count of 2 leaves out.
  char* argv[] = {program.data(), option.data(), nullptr};
  host::readHostOptions(2, argv);
  EXPECT_EQ(host::dataFolder(), (root_ / "named").string());
  EXPECT_EQ(host::readableHostPath("quorblex.w3"), (root_ / "named" / "quorblex.w3").string());
  EXPECT_EQ(host::readableHostPath("quorblex.w4"), "quorblex.w4") << "the current folder's file wins";
  // A name found nowhere comes back unchanged, so opening it then fails in the current folder in
  // the ordinary way.
  EXPECT_EQ(host::readableHostPath("quorblex.w5"), "quorblex.w5")
      << "a file the named folder lacks is not taken from QUORBLEX_DATA's";
  // An empty name withdraws the folder given by the option, which lets the environment variable
  // count again.
  host::setDataFolder("");
  EXPECT_EQ(host::dataFolder(), (root_ / "environment").string()) << "without --data, QUORBLEX_DATA";
  char* none[] = {program.data(), nullptr};
  host::readHostOptions(1, none);
}

// The runtime error's explanation follows the last file read: a missing
// data file with the folders searched in order, a drive C file by its path,
// a file cut short; nothing for an error no read explains.
TEST_F(PlatformFiles, ARuntimeErrorSaysWhichFileAndWhereItWasLookedFor) {
  fs::create_directories(root_ / "data");
  setenv("QUORBLEX_DATA", (root_ / "data").c_str(), 1);
  TextFile text;
  // runtimeErrorDetail is given only an error number and takes the file from the latest openRead,
  // so the order of opens and questions matters throughout this test.
  ASSERT_EQ(text.openRead("quorblex.w5"), 2);
  const std::string missing = host::runtimeErrorDetail(2);
  // The line breaks and indent around the path make it match a whole line of the list, not part of
  // a longer path.
  const std::size_t here = missing.find("\n  " + (root_ / "cwd").string() + "\n");
  const std::size_t data = missing.find("\n  " + (root_ / "data").string() + "\n");
  EXPECT_NE(missing.find("quorblex.w5 is missing"), std::string::npos) << missing;
  // npos is the largest value, so a missing data line would still satisfy here < data; both are
  // tested for it first.
  EXPECT_TRUE(here != std::string::npos && data != std::string::npos && here < data) << "in order\n" << missing;
  EXPECT_EQ(host::runtimeErrorDetail(203), "") << "out of memory is no file's fault";

  ASSERT_NE(text.openRead("c:\\zentrova\\quorblex.top"), 0);
  EXPECT_EQ(host::runtimeErrorDetail(3), driveC() + "/zentrova/quorblex.top is missing.");

  // A folder bearing the file's name exists but cannot be opened as a file, which gives error 5
  // and a different text from a missing one.
  fs::create_directories(root_ / "cwd" / "quorblex.w4");
  ASSERT_EQ(text.openRead("quorblex.w4"), 5);
  EXPECT_NE(host::runtimeErrorDetail(5).find("quorblex.w4 cannot be read"), std::string::npos);

  put(root_ / "cwd" / "quorblex.w3", "cat\r\n");
  ASSERT_EQ(text.openRead("quorblex.w3"), 0);
  EXPECT_EQ(host::runtimeErrorDetail(2), "") << "the last read opened";
  // The same successful open explains error 100 but not error 2: a file that opened cannot be
  // missing, though it can end too early.
  EXPECT_EQ(host::runtimeErrorDetail(100), "quorblex.w3 could not be read whole: it is damaged or cut short.");
}

TEST_F(PlatformFiles, DosPathsMapOntoTheHost) {
  const std::string c = driveC();
  // Names are lower-cased, either slash separates, and empty or single-dot parts drop out. A
  // double dot removes the part before it, so c:\a\..\b becomes /b on the drive. An empty result
  // means that the path has no place on the host.
  struct Case {
    const char* dos;
    std::string host;
  } cases[] = {
      {"quorblex.pic", "quorblex.pic"},
      {"QUORBLEX.W3", "quorblex.w3"},
      {"c:\\zentrova\\quorblex\\quorblex.top", c + "/zentrova/quorblex/quorblex.top"},
      {"C:\\ZENTROVA\\Quorblex\\QUORBLEX.CFG", c + "/zentrova/quorblex/quorblex.cfg"},
      {"c:\\zentrova", c + "/zentrova"},
      {"c:/zentrova//x\\.\\y", c + "/zentrova/x/y"},
      {"c:\\a\\..\\b", c + "/b"},
      {"\\zentrova\\tmp", c + "/zentrova/tmp"},
      {"c:\\..\\etc\\passwd", ""},  // never above the drive's root
      {"d:\\game.exe", ""},         // no drive D
  };
  for (const auto& k : cases) EXPECT_EQ(dosHostPath(k.dos), k.host) << k.dos;
  EXPECT_TRUE(fs::is_directory(c));  // drive C is made when it is first used
}

TEST_F(PlatformFiles, HostErrorsBecomeDosErrorNumbers) {
  TextFile t;
  // Records are 11 bytes long, the size of the buffer passed to write at the end of this test.
  RecordFile r(11);
  EXPECT_EQ(t.openRead("missing.txt"), 2);
  // Error 2 means that the folder is there but the file is not; error 3 means that the folder
  // itself is missing.
  EXPECT_EQ(t.openRead("c:\\nofolder\\missing.txt"), 3);
  EXPECT_EQ(r.openRead("c:\\nofolder\\missing.top"), 3);
  EXPECT_EQ(t.create("c:\\nofolder\\new.cfg"), 3);
  EXPECT_EQ(r.create("c:\\nofolder\\new.top"), 3);
  EXPECT_EQ(t.openRead("d:\\x"), 3);

  EXPECT_EQ(dosMakeFolder("c:\\zentrova"), 0);
  EXPECT_EQ(dosMakeFolder("c:\\zentrova"), 5);  // already there
  // Only the last part of a path is created, so a missing parent is an error.
  EXPECT_EQ(dosMakeFolder("c:\\a\\b"), 3);
  EXPECT_EQ(t.openRead("c:\\zentrova"), 5);  // a folder is no file
  EXPECT_EQ(r.openRead("c:\\zentrova"), 5);
  EXPECT_EQ(t.create("c:\\zentrova"), 5);
  put(root_ / "cwd" / "plain", "x");
  EXPECT_EQ(t.openRead("plain\\inside"), 3);  // a file used as a folder
  // A named pipe is no file either, and opening it never waits for a writer.
  ASSERT_EQ(::mkfifo((root_ / "cwd" / "pipe").c_str(), 0644), 0);
  EXPECT_EQ(t.openRead("pipe"), 5);
  EXPECT_EQ(r.openRead("pipe"), 5);

  // Errors the calls above cannot bring about here, by their numbers.
  const std::string there = root_.string() + "/cwd/plain";
  struct Case {
    int err, dos;
  };
  // ENOENT alone cannot tell a missing file from a missing folder, so dosError is also given the
  // path. The folder of this one exists and the answer is 2; the check after the loop uses a
  // missing folder and gets 3.
  for (const Case c : {Case{ENOSPC, 101}, Case{EDQUOT, 101}, Case{EMFILE, 4}, Case{ENFILE, 4}, Case{ENOTDIR, 3},
                       Case{ENAMETOOLONG, 3}, Case{ELOOP, 3}, Case{EACCES, 5}, Case{EROFS, 5}, Case{ENOENT, 2}})
    EXPECT_EQ(dosError(c.err, there), c.dos) << "errno " << c.err;
  EXPECT_EQ(dosError(ENOENT, root_.string() + "/nofolder/x"), 3) << "a missing folder";

  EXPECT_EQ(dosErase("c:\\zentrova\\tmp"), 2);
  EXPECT_EQ(dosErase("c:\\nofolder\\tmp"), 3);
  EXPECT_EQ(dosReplace("c:\\zentrova\\tmp", "c:\\zentrova\\top"), 2);

  // None of the opens above succeeded, so the file is still closed, and using it gives 103.
  EXPECT_EQ(t.close(), 103);
  std::string line;
  EXPECT_EQ(t.readLine(line), 103);
  EXPECT_EQ(r.read(&line), 103);
  EXPECT_EQ(t.create("out.txt"), 0);
  // A file is open in one direction only: reading one opened for writing gives 104, and writing
  // one opened for reading gives 105.
  EXPECT_EQ(t.readLine(line), 104);
  EXPECT_EQ(t.close(), 0);
  EXPECT_EQ(t.openRead("out.txt"), 0);
  EXPECT_EQ(t.writeLine("x"), 105);
  EXPECT_EQ(r.openRead("out.txt"), 0);
  char record[11] = {};
  EXPECT_EQ(r.write(record), 105);
}

TEST_F(PlatformFiles, TextLinesEndWithCrLfOrLfAndCtrlZEndsTheFile) {
  std::string longLine(300, 'w');
  // Only the carriage return directly before the line feed is dropped, so "owl" keeps one. The
  // line of 300 is cut to 255 and its rest is skipped, not returned as another line. The literal
  // is split after \x1a because the letters that follow would be read as more hex digits.
  put(root_ / "cwd" / "words.w3", "cat\r\ndog\nowl\r\r\n" + std::string(255, 'x') + "\r\n" + longLine +
                                      "\r\nlast\x1a"
                                      "after\r\n");
  TextFile t;
  ASSERT_EQ(t.openRead("WORDS.W3"), 0);
  std::vector<std::string> lines;
  bool end = false;
  // atEnd returns an error number and reports the end through its argument, so the loop stops on
  // either.
  while (t.atEnd(end) == 0 && !end) {
    std::string line;
    ASSERT_EQ(t.readLine(line), 0);
    lines.push_back(line);
  }
  std::vector<std::string> expected = {"cat", "dog", "owl\r", std::string(255, 'x'), std::string(255, 'w'), "last"};
  EXPECT_EQ(lines, expected);
  // Filled beforehand to show that readLine empties the string and does not just leave it alone.
  std::string past = "junk";
  EXPECT_EQ(t.readLine(past), 0);
  EXPECT_EQ(past, "");  // past the end: an empty line
  EXPECT_EQ(t.close(), 0);

  put(root_ / "cwd" / "empty", "");
  ASSERT_EQ(t.openRead("empty"), 0);
  EXPECT_EQ(t.atEnd(end), 0);
  EXPECT_TRUE(end);
  // The last line has no line end and still has to be read whole.
  put(root_ / "cwd" / "noend", "a\nb");
  ASSERT_EQ(t.openRead("noend"), 0);  // opening again closes the first
  std::string a, b;
  t.readLine(a);
  t.readLine(b);
  EXPECT_EQ(a + b, "ab");
  t.atEnd(end);
  EXPECT_TRUE(end);
}

TEST_F(PlatformFiles, WrittenLinesEndWithCrLf) {
  TextFile t;
  ASSERT_EQ(t.create("c:\\out.cfg"), 0);
  EXPECT_EQ(t.writeLine("1"), 0);
  EXPECT_EQ(t.writeLine(""), 0);
  // The limit of 255 characters applies to reading only; a longer line is written in full.
  EXPECT_EQ(t.writeLine(std::string(5000, 'z')), 0);
  EXPECT_EQ(t.close(), 0);
  EXPECT_EQ(readFile(driveC() + "/out.cfg"), "1\r\n\r\n" + std::string(5000, 'z') + "\r\n");
}

TEST_F(PlatformFiles, SafeReplaceKeepsTheOldFileUntilClose) {
  const std::string target = driveC() + "/settings.cfg";
  // The old file is put there by its host path before any DOS call has had the chance to create
  // drive C.
  fs::create_directories(driveC());
  put(target, "old\r\n");
  {
    TextFile t;
    // With true as second argument the lines go to a temporary file, and close puts it in the
    // target's place.
    ASSERT_EQ(t.create("c:\\settings.cfg", true), 0);
    ASSERT_EQ(t.writeLine("new"), 0);
    EXPECT_EQ(readFile(target), "old\r\n");  // untouched while writing
    EXPECT_EQ(t.close(), 0);
  }
  EXPECT_EQ(readFile(target), "new\r\n");
  {
    // The inner scope matters: the destructor runs at its end, before the target is read again,
    // and discards the unfinished file.
    TextFile abandoned;
    ASSERT_EQ(abandoned.create("c:\\settings.cfg", true), 0);
    abandoned.writeLine("half");
  }  // never closed: the old file stays whole
  EXPECT_EQ(readFile(target), "new\r\n");
  int entries = 0;
  for (const auto& e : fs::directory_iterator(driveC())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1);  // no temporary file left behind

  // dosReplace moves the file: the target takes its content and the source name is gone.
  put(driveC() + "/tmp", "fresh");
  EXPECT_EQ(dosReplace("c:\\tmp", "c:\\settings.cfg"), 0);
  EXPECT_EQ(readFile(target), "fresh");
  EXPECT_FALSE(fs::exists(driveC() + "/tmp"));
  EXPECT_EQ(dosErase("c:\\settings.cfg"), 0);
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(PlatformFiles, RecordsAreReadWholeOrReportedShort) {
  RecordFile r(3);
  ASSERT_EQ(r.create("c:\\scores.top"), 0);
  // Exactly three bytes are taken from the pointer, so the literal's closing zero is not written.
  EXPECT_EQ(r.write("abc"), 0);
  EXPECT_EQ(r.write("def"), 0);
  EXPECT_EQ(r.commit(), 0);
  EXPECT_EQ(r.close(), 0);
  EXPECT_EQ(r.close(), 103);
  // The file is now 7 bytes: two whole records and one byte of a third.
  put(driveC() + "/scores.top", readFile(driveC() + "/scores.top") + "g");  // a torn last record

  ASSERT_EQ(r.openRead("c:\\scores.top"), 0);
  // The fourth byte is never read into and stays zero, which ends the string for the comparisons.
  char record[4] = {};
  // Starts as true so that reading false afterwards proves that atEnd set it.
  bool end = true;
  EXPECT_EQ(r.atEnd(end), 0);
  EXPECT_FALSE(end);
  EXPECT_EQ(r.read(record), 0);
  EXPECT_STREQ(record, "abc");
  EXPECT_EQ(r.read(record), 0);
  EXPECT_STREQ(record, "def");
  EXPECT_EQ(r.atEnd(end), 0);
  EXPECT_FALSE(end);  // one byte is left
  // The buffer still holds "def" from the last read. Finding just "g" afterwards shows that the
  // two missing bytes were overwritten with zeros even though the read reports 100.
  EXPECT_EQ(r.read(record), 100);
  EXPECT_STREQ(record, "g");  // what was missing reads as zeros
  EXPECT_EQ(r.atEnd(end), 0);
  EXPECT_TRUE(end);
  // With no bytes left the error is the same as for a torn record, so callers ask atEnd first to
  // tell the two apart.
  EXPECT_EQ(r.read(record), 100);
}

}  // namespace
