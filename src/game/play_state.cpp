// The one record of a running game, and the speaker gate every game tone uses.
#include "game/play_state.h"

#include "host/pc/host.h"

PlayState playState;

void effectTone(uint16_t hz) {
  // The waits around a tone happen whether or not it sounds; only the tone
  // itself is silenced when the player has switched the effects off.
  if (playState.soundEffects == 1) hostSound(hz);
}
