// The runtime's heap, its error report and its random generator.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "host/files/decimal_number.h"
#include "host/pc/host.h"
#include "host/pc/machine.h"

namespace {

std::size_t heapCap = 0;
std::optional<uint32_t> fixedSeed;
std::size_t heapUsed = 0;

// Every block stays reachable from here until the process ends (the list
// itself is never destroyed, so it outlives the static destructors).
std::vector<void*>& heldBlocks() {
  static auto* blocks = new std::vector<void*>;
  return *blocks;
}

// PCG32 (O'Neill's permuted congruential generator, XSH RR variant): small,
// fast and the same on every standard library.
struct Pcg32 {
  uint64_t state = 0x853c49e6748fea9bULL;
  static constexpr uint64_t INCREMENT = 0xda3e39cb94b95bdbULL;

  void seed(uint32_t value) {
    state = 0;
    next();
    state += value;
    next();
  }
  uint32_t next() {
    uint64_t old = state;
    state = old * 6364136223846793005ULL + INCREMENT;
    auto xorShifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
    auto rot = static_cast<uint32_t>(old >> 59);
    return (xorShifted >> rot) | (xorShifted << ((32 - rot) & 31));
  }
} generator;

}  // namespace

namespace host {

void limitHeap(std::size_t totalBytes) { heapCap = totalBytes; }

}  // namespace host

void* hostGetMem(std::size_t bytes, const char* place) {
  if (heapCap != 0 && (bytes > heapCap || heapUsed > heapCap - bytes)) runtimeError(203, place);
  void* block = std::calloc(bytes ? bytes : 1, 1);
  if (!block) runtimeError(203, place);
  heapUsed += bytes;
  heldBlocks().push_back(block);
  return block;
}

void runtimeError(int code, const char* place) {
  std::fprintf(stderr, "Runtime error %03d at %s.\n", code, place ? place : "?");
  hostExit(code);
}

void ioCheck(int code, const char* place) {
  if (code != 0) runtimeError(code, place);
}

bool host::parseSeed(const char* text, uint32_t& seed) { return text && parseDecimal<uint32_t>(text, seed); }

namespace host {

uint32_t chooseSeed() {
  // QUORBLEX_SEED, when it is a number, seeds the generator; otherwise the
  // clock does. (The virtual machine refuses a seed that is not a number
  // before the program starts.)
  if (uint32_t seed = 0; parseSeed(std::getenv("QUORBLEX_SEED"), seed)) return seed;
  auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  return static_cast<uint32_t>(ticks ^ (ticks >> 32));
}

void fixSeed(uint32_t seed) { fixedSeed = seed; }

}  // namespace host

void hostRandomize() { generator.seed(fixedSeed ? *fixedSeed : host::chooseSeed()); }

void hostRandomSeed(uint32_t seed) { generator.seed(seed); }

uint16_t hostRandom(uint16_t n) { return static_cast<uint16_t>((static_cast<uint64_t>(generator.next()) * n) >> 32); }

double hostRandomReal() { return generator.next() / 4294967296.0; }
