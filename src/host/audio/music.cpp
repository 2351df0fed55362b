// The music module, through libopenmpt.
#include "host/audio/music.h"

#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>
#include <ostream>
#include <streambuf>
#include <vector>

#include "host/audio/audio_stream.h"
#include "host/files/safe_files.h"

namespace host::audio {

namespace {

struct NullBuffer : std::streambuf {
  int overflow(int c) override { return c; }
};

// No module comes near it; it keeps an odd file from taking the memory.
constexpr std::size_t MAX_MODULE_BYTES = std::size_t{64} << 20;

}  // namespace

Music::~Music() = default;

int Music::load(const std::string& hostPath, std::shared_ptr<Music>& music) {
  // A folder, a named pipe, a device or a read error is a tune that cannot
  // be read: the music fails quietly, as the kit did.
  std::vector<char> data;
  if (readRegularFile(hostPath, data, MAX_MODULE_BYTES) != 0 || data.empty()) return 1;
  std::shared_ptr<Music> loaded(new Music);
  try {
    static NullBuffer quiet;
    static std::ostream log(&quiet);
    loaded->module_ = std::make_unique<openmpt::module_ext>(data, log);
    loaded->module_->set_repeat_count(-1);  // from the end back to the start, for ever
    loaded->interactive_ =
        static_cast<openmpt::ext::interactive*>(loaded->module_->get_interface(openmpt::ext::interactive_id));
  } catch (...) {
    return 3;  // not a module
  }
  music = std::move(loaded);
  return 0;
}

bool Music::read(float* out, int count, std::size_t& made) {
  try {
    made = module_->read(SAMPLE_RATE, static_cast<std::size_t>(count), out);
    return true;
  } catch (...) {
    made = 0;
    return false;
  }
}

void Music::setChannelVolumes(const uint8_t volumes[4]) {
  if (!interactive_) return;
  const int channels = module_->get_num_channels();
  for (int c = 0; c < 4 && c < channels; ++c) interactive_->set_channel_volume(c, volumes[c] / 255.0);
}

double Music::seconds() const { return module_->get_position_seconds(); }

}  // namespace host::audio
