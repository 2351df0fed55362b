// Inside the host layer: the sound capture, a 16-bit mono WAV at the stream's
// rate, written to NAME.part as the stream goes and renamed to NAME when
// closed, so a run cut short leaves no half file behind under the real name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace host::audio {

class WavWriter {
 public:
  // Starts NAME.part; false when it cannot be made.
  bool open(const std::string& path);
  bool isOpen() const { return file_ != nullptr; }
  // Appends count samples of -1..1, clipped to 16 bits.
  void write(const float* samples, int count);
  // Completes the header and renames the file; says so on standard error
  // when that fails. Ready to open again afterwards.
  void close();

 private:
  void writeHeader(uint32_t dataBytes);

  std::string path_;
  std::FILE* file_ = nullptr;
  uint64_t frames_ = 0;
};

}  // namespace host::audio
