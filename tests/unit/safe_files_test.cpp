// The host's file safety: which temporary files are stale, which links may
// be followed, one writer at a time, and text made safe for the terminal.
#include "host/files/safe_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/files/printable.h"
#include "host/port/port_config.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

class SafeFiles : public testing::Test {
 protected:
  const ScratchDir scratch_{"safe-files"};
  const fs::path dir_ = scratch_.path();
};

// A plain file named by the prefix, a dot and six characters goes when its lock is free or it is
// two hours old; the bare prefix goes as well. A link or a folder stays even when its name fits.
TEST_F(SafeFiles, OnlyTemporaryFilesProvenStaleAreRemoved) {
  const auto put = [&](const char* name) { std::ofstream(dir_ / name) << "x"; };
  put("t.new~.Live00");  // its writer holds its lock
  const int live = ::open((dir_ / "t.new~.Live00").c_str(), O_RDONLY);
  // flock belongs to the open file, not to the process, so the remover's own descriptor meets this
  // lock although both are in one process.
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  put("t.new~.Gone00");  // nobody's lock: a stopped writer's
  put("t.new~.Hung00");  // locked, but older than any save
  const int hung = ::open((dir_ / "t.new~.Hung00").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(hung, LOCK_EX), 0);
  // The age overrules the lock: a writer still holding it after two hours no longer protects the
  // file.
  fs::last_write_time(dir_ / "t.new~.Hung00", fs::file_time_type::clock::now() - std::chrono::hours(2));
  put("t.new~");             // the bare prefix, as an old version named it
  put("t.new~.TooLong0");    // not of the pattern
  put("other.new~.Gone00");  // another prefix
  fs::create_symlink(dir_ / "other.new~.Gone00", dir_ / "t.new~.Link00");
  fs::create_directory(dir_ / "t.new~.Fold00");

  host::removeStaleTemporaryFiles(dir_.string(), "t.new~");
  // symlink_status looks at the link itself, so the entry t.new~.Link00 is judged and not what it
  // points to.
  for (const auto& [name, kept] : std::initializer_list<std::pair<const char*, bool>>{{"t.new~.Live00", true},
                                                                                      {"t.new~.Gone00", false},
                                                                                      {"t.new~.Hung00", false},
                                                                                      {"t.new~", false},
                                                                                      {"t.new~.TooLong0", true},
                                                                                      {"other.new~.Gone00", true},
                                                                                      {"t.new~.Link00", true},
                                                                                      {"t.new~.Fold00", true}})
    EXPECT_EQ(fs::exists(fs::symlink_status(dir_ / name)), kept) << name;
  ::close(live);
  ::close(hung);
}

TEST_F(SafeFiles, ATemporaryFileIsLockedWhileItsWriterHasItOpen) {
  int fd = -1;
  std::string path;
  // createTemporaryFile returns 0 for success and hands back an open descriptor that holds the
  // lock; closing that descriptor lets the lock go, which is the whole difference between the two
  // removals below.
  ASSERT_EQ(host::createTemporaryFile(dir_.string(), "t.new~", O_WRONLY, fd, path), 0);
  host::removeStaleTemporaryFiles(dir_.string(), "t.new~");
  EXPECT_TRUE(fs::exists(path)) << "a live writer's file stays";
  ::close(fd);
  host::removeStaleTemporaryFiles(dir_.string(), "t.new~");
  EXPECT_FALSE(fs::exists(path)) << "once closed unrenamed, it is stale";
}

TEST_F(SafeFiles, ALinkIsFollowedWhenItIsThePlayersOrItsFoldersOwners) {
  std::ofstream(dir_ / "file") << "x";
  fs::create_symlink(dir_ / "file", dir_ / "mine");
  EXPECT_TRUE(host::linkMayBeFollowed((dir_ / "mine").string()));
  EXPECT_TRUE(host::linkMayBeFollowed((dir_ / "file").string())) << "no link at all";
  EXPECT_TRUE(host::linkMayBeFollowed((dir_ / "missing").string()));
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give links away";
  struct Case {
    const char* label;
    uid_t linkOwner, folderOwner;
    mode_t folderMode;
    bool followed;
  };
  // The test runs as user 0 here, so 0 is the player and 65534 somebody else. The player's own
  // link is followed even in another's open folder; another's link is followed when it belongs to
  // the folder's owner and others may not write there, so mode 0755 passes and 0777 does not.
  for (const Case& c : {Case{"another user's in the player's folder", 65534, 0, 0755, false},
                        Case{"the folder owner's, folder closed to others", 65534, 65534, 0755, true},
                        Case{"the folder owner's, folder open to others", 65534, 65534, 0777, false},
                        Case{"the player's in another's open folder", 0, 65534, 01777, true}}) {
    SCOPED_TRACE(c.label);
    const fs::path folder = dir_ / "shared";
    fs::remove_all(folder);
    fs::create_directory(folder);
    fs::create_symlink(dir_ / "file", folder / "link");
    ASSERT_EQ(::lchown((folder / "link").c_str(), c.linkOwner, c.linkOwner), 0);
    ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, c.folderOwner), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    EXPECT_EQ(host::linkMayBeFollowed((folder / "link").string()), c.followed);
  }
}

TEST_F(SafeFiles, ABigFileIsRefusedByItsSizeAndAPipeWithoutWaiting) {
  std::vector<char> data;
  {
    std::ofstream big(dir_ / "big", std::ios::binary);
    big.seekp(1 << 30);
    big << 'x';
  }
  EXPECT_EQ(host::readRegularFile((dir_ / "big").string(), data, 1 << 20), EFBIG);
  EXPECT_TRUE(data.empty());
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(host::readRegularFile((dir_ / "pipe").string(), data, 1 << 20), EINVAL);
  std::ofstream(dir_ / "small") << "four";
  // The limit is inclusive: four bytes are read with a limit of 4.
  EXPECT_EQ(host::readRegularFile((dir_ / "small").string(), data, 4), 0);
  EXPECT_EQ(std::string(data.begin(), data.end()), "four");
}

// Twenty writers at once: each rename lands whole, and none takes another's
// temporary file for stale.
TEST_F(SafeFiles, WritersAtTheSameMomentEachWriteWhole) {
  // The folder quorblex does not exist yet, so the writers also race to create it, and losing that
  // race must not fail a save.
  const fs::path path = dir_ / "quorblex" / "quorblex.conf";
  constexpr int WRITERS = 20;
  std::vector<pid_t> children;
  for (int i = 0; i < WRITERS; ++i) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves by _exit, which skips destructors and exit handlers, so it does not carry
    // on as a second copy of the test run or flush the parent's buffered output again. The 100000
    // characters make a mixed or cut text show up.
    if (pid == 0) {
      const std::string text = "writer = " + std::to_string(i) + "\n" + std::string(100000, '#') + "\n";
      ::_exit(host::writeFileWhole(path.string(), text) ? 0 : 1);
    }
    children.push_back(pid);
  }
  int failed = 0;
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status to read, so WIFEXITED is asked first and such a
    // child counts as failed.
    failed += !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  }
  EXPECT_EQ(failed, 0) << "every save landed";
  const std::string after = readFile(path);
  const std::size_t end = after.find('\n');
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(after.substr(end + 1), std::string(100000, '#') + "\n") << "one writer's text, whole";
  EXPECT_EQ(after.rfind("writer = ", 0), 0u);
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1)
      << "no temporary file left";
}

// Valid UTF-8 passes unchanged, apart from control characters; a byte that is no part of a valid
// sequence is written as \x and two hex digits.
TEST(Printable, ControlCharactersAndStrayBytesAreEscaped) {
  struct Case {
    // std::string and not const char*, because one input holds a zero byte, at which a plain C
    // string would end.
    std::string in, out;
  };
  // The literals before "2J" are split because a hex escape takes in each hex digit that follows,
  // so "\x9b2J" would read as one number, 9b2.
  for (const Case& c :
       {Case{"plain/path name.replay", "plain/path name.replay"}, Case{"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        Case{std::string("a\0b", 3), "a\\x00b"}, Case{"line\nbreak\r\t", "line\\x0abreak\\x0d\\x09"},
        Case{"del\x7f", "del\\x7f"},
        Case{"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae"},
        Case{"\xc2\x9b"
             "2J",
             "\\xc2\\x9b2J"},  // C1 control (CSI) in UTF-8
        Case{"\x9b"
             "2J",
             "\\x9b2J"},                                                                  // C1 as a lone byte
        Case{"\xc0\xaf \xed\xa0\x80 \xe2\x82", "\\xc0\\xaf \\xed\\xa0\\x80 \\xe2\\x82"},  // overlong, surrogate, cut
        Case{"\xf5\x80\x80\x80", "\\xf5\\x80\\x80\\x80"}}) {
    EXPECT_EQ(host::printable(c.in), c.out) << c.out;
  }
}

}  // namespace
