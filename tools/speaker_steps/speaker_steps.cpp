// speaker_steps OUT.cpp
//
// Writes the speaker's band-limited step table as a constant C++ array, so
// that the program does not design it again at every start. The values are
// written as hexadecimal floats: the table read back is bit for bit the one
// designed.
#include "host/audio/speaker_steps.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: speaker_steps OUT.cpp\n");
    return 2;
  }
  const std::vector<float> table = host::audio::designSpeakerSteps();
  const std::string part = std::string(argv[1]) + ".part";
  std::FILE* out = std::fopen(part.c_str(), "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out,
               "// Made by tools/speaker_steps: the speaker's band-limited step.\n"
               "#include \"host/audio/speaker_steps.h\"\n\n"
               "namespace host::audio {\n\n"
               "const float SPEAKER_STEPS[STEP_TABLE + 1] = {\n");
  for (size_t i = 0; i < table.size(); ++i)
    std::fprintf(out, "%a%s", static_cast<double>(table[i]), (i + 1) % 8 == 0 ? ",\n" : ", ");
  std::fprintf(out, "\n};\n\n}  // namespace host::audio\n");
  if (std::fclose(out) != 0 || std::rename(part.c_str(), argv[1]) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
