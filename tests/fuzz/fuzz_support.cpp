// The shared support of the fuzz targets (see fuzz_support.h).
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

#include "gfx/picture.h"
#include "gfx/screen.h"

namespace fs = std::filesystem;

namespace {

std::string scratch, cwd, drive;
// Holds each block from the wrapped allocator in the order taken, so the single index in marked
// separates those to keep from those to free.
std::vector<void*> blocks;
std::size_t marked = 0;

}  // namespace

// The runtime's stop, and its heap, as the fuzzer needs them.
extern "C" [[noreturn]] void __wrap__Z8hostExiti(int status) { throw fuzz::Stopped{status}; }

extern "C" void* __wrap__Z10hostGetMemmPKc(std::size_t bytes, const char* place) {
  (void)place;
  // A request for 0 bytes takes 1, because calloc may answer 0 with a null, which the next line
  // would take for exhausted memory.
  void* block = std::calloc(bytes ? bytes : 1, 1);
  if (!block) throw fuzz::Stopped{203};
  blocks.push_back(block);
  return block;
}

namespace fuzz {

void prepare() {
  if (scratch.empty()) {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    // The process id keeps fuzzers running side by side out of each other's folders.
    scratch = (base / ("quorblex-fuzz-" + std::to_string(getpid()))).string();
    cwd = scratch + "/cwd";
    drive = scratch + "/c";
    fs::create_directories(cwd);
    fs::create_directories(drive + "/zentrova/quorblex");
    setenv("QUORBLEX_DRIVE_C", drive.c_str(), 1);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(scratch, ignored);
    });
  }
  // Runs on every call, not just the first, so each input starts in the scratch folder wherever
  // the last one ended.
  fs::current_path(cwd);
}

const std::string& currentFolder() { return cwd; }
const std::string& driveC() { return drive; }

void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) fail("cannot write " + path);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void markHeap() { marked = blocks.size(); }

void releaseHeap() {
  // With marked at 3 and five blocks taken, this frees indexes 3 and 4 and keeps 0 to 2. Pointers
  // into the freed blocks dangle afterwards, so the caller must drop them, as the picture target
  // does with its sprites.
  for (std::size_t i = marked; i < blocks.size(); ++i) std::free(blocks[i]);
  blocks.resize(marked);
}

void prepareGraphics() {
  prepare();
  if (BackBuffer == nullptr) allocBackBuffer();
  if (spriteBanks.GlyphSprites[0] == nullptr) {
    fs::current_path(QUORBLEX_DATA_DIR);
    loadPictureFile();
    fs::current_path(cwd);
  }
}

void fail(const std::string& message) {
  std::fprintf(stderr, "fuzz finding: %s\n", message.c_str());
  std::abort();
}

}  // namespace fuzz
