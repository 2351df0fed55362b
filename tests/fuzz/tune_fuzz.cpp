// The tune: whatever is at its name (any bytes, a folder, a named pipe, a
// dangling link) starts the music or fails quietly with a result, and a
// module that starts plays for a moment and stops.
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "fuzz_support.h"
#include "host/audio/audio_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::prepare();
  static host::Nanos now = 0;
  const std::string path = fuzz::currentFolder() + "/quorblex.mod";
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
  const int kind = size > 0 ? data[0] % 16 : 0;
  if (kind == 1) {
    std::filesystem::create_directory(path);
  } else if (kind == 2) {
    ::mkfifo(path.c_str(), 0644);
  } else if (kind == 3) {
    ::symlink("nowhere", path.c_str());
  } else if (size > 0) {
    fuzz::writeFile(path, {reinterpret_cast<const char*>(data) + 1, size - 1});
  }
  host::audio::open(false);
  const int result = host::audio::musicStart(now, path);
  if (result != 0 && result != 1 && result != 3) fuzz::fail("the tune gave " + std::to_string(result));
  if (result == 0 && kind >= 1 && kind <= 3) fuzz::fail("a tune that is no file was played");
  now += 20'000'000;  // 20 ms of the module
  host::audio::renderUntil(now);
  host::audio::musicStop(now);
  host::audio::renderUntil(++now);
  return 0;
}
