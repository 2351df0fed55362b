// The music kit's four operations.
#pragma once

#include <cstdint>
#include <string_view>

void musicInit();
// Failure shows only in result, as a non-zero number.
void musicPlayFile(int16_t& result, int16_t device, int16_t rate, int16_t option, int16_t mode,
                   std::string_view fileName);
// soundToggle mutes with four zeros here instead of calling musicStop.
void musicSetVolumes(uint8_t v1, uint8_t v2, uint8_t v3, uint8_t v4);
void musicStop();
