// Inside the host layer: the music, a module played by libopenmpt, looping
// for ever, its first four channels' volumes set as the music kit set them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace openmpt {
class module_ext;
namespace ext {
class interactive;
}
}  // namespace openmpt

namespace host::audio {

class Music {
 public:
  ~Music();
  // Loads the module at hostPath: 0 when it plays, 1 when the file cannot be
  // read, 3 when it is not a module.
  static int load(const std::string& hostPath, std::shared_ptr<Music>& music);

  // Renders the next count samples (mono, the stream's rate) into out and
  // says how many the tune made; false when the module failed mid-way (it
  // is of no use from then on).
  bool read(float* out, int count, std::size_t& made);
  void setChannelVolumes(const uint8_t volumes[4]);
  // Where the tune is, in seconds.
  double seconds() const;

 private:
  Music() = default;

  std::unique_ptr<openmpt::module_ext> module_;
  openmpt::ext::interactive* interactive_ = nullptr;
};

}  // namespace host::audio
