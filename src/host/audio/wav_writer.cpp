// The sound capture's WAV file.
#include "host/audio/wav_writer.h"

#include <cmath>
#include <cstring>

#include "host/audio/audio_stream.h"

namespace host::audio {

namespace {
// Bounds the stack buffer in write(), so a count of any size is converted in passes without
// allocating.
constexpr int BLOCK = 1024;
}

bool WavWriter::open(const std::string& path) {
  path_ = path;
  frames_ = 0;
  file_ = std::fopen((path + ".part").c_str(), "wb");
  if (!file_) return false;
  // Holds the first 44 bytes so samples land behind them; close() overwrites it once the length is
  // known.
  writeHeader(0);
  return true;
}

void WavWriter::write(const float* samples, int count) {
  if (!file_) return;
  int16_t out[BLOCK];
  while (count > 0) {
    int n = count < BLOCK ? count : BLOCK;
    for (int i = 0; i < n; ++i) {
      const long v = std::lround(samples[i] * 32767.0f);
      // Clamped while still a long, since narrowing first could wrap: 1.5 gives 49151 and is
      // stored as 32767.
      out[i] = static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
    }
    std::fwrite(out, sizeof(int16_t), static_cast<size_t>(n), file_);
    frames_ += static_cast<uint64_t>(n);
    samples += n;
    count -= n;
  }
}

void WavWriter::close() {
  if (!file_) return;
  // A RIFF file holds at most 4 GiB; a longer capture keeps its first part.
  uint64_t bytes = frames_ * 2;
  // The RIFF size field holds 36 plus the data bytes and must fit 32 bits; clearing the low bit
  // keeps whole samples, 4294967259 becoming 4294967258.
  if (bytes > 0xFFFFFFFFull - 36) bytes = (0xFFFFFFFFull - 36) & ~1ull;
  std::fseek(file_, 0, SEEK_SET);
  writeHeader(static_cast<uint32_t>(bytes));
  // The stream's error flag is sticky, so a short write during the capture shows up here.
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
  // fclose stands first so that the file is closed even when ok is already false.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  frames_ = 0;
  std::string part = path_ + ".part";
  if (!ok || std::rename(part.c_str(), path_.c_str()) != 0) {
    std::fprintf(stderr, "quorblex: cannot write the sound capture %s\n", path_.c_str());
    std::remove(part.c_str());
  }
}

void WavWriter::writeHeader(uint32_t dataBytes) {
  uint8_t h[44];
  auto put32 = [&](int at, uint32_t v) {
    // Low byte first, as RIFF wants: 16 becomes 10 00 00 00 in hex.
    for (int i = 0; i < 4; ++i) h[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  auto put16 = [&](int at, uint16_t v) {
    h[at] = static_cast<uint8_t>(v);
    h[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  std::memcpy(h, "RIFF", 4);
  put32(4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);  // PCM
  put16(22, 1);  // mono
  put32(24, SAMPLE_RATE);
  put32(28, SAMPLE_RATE * 2);
  put16(32, 2);
  put16(34, 16);
  std::memcpy(h + 36, "data", 4);
  put32(40, dataBytes);
  std::fwrite(h, 1, sizeof h, file_);
}

}  // namespace host::audio
