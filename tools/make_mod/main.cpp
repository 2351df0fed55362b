// make_mod OUT.mod: writes the game's tune.
#include <cstdio>
#include <exception>
#include <fstream>

#include "make_mod/mod_writer.h"
#include "make_mod/tune.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_mod OUT.mod\n");
    return 2;
  }
  try {
    // The whole module is built before the output is opened, so a tune that fails a check leaves
    // an existing file untouched.
    const std::vector<uint8_t> bytes = modfile::writeModule(tune::makeTune());
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so a late write error still shows in the test below.
    out.close();
    if (!out) {
      std::fprintf(stderr, "make_mod: cannot write %s\n", argv[1]);
      // A partly written module must not remain.
      std::remove(argv[1]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_mod: %s\n", e.what());
    return 1;
  }
  return 0;
}
