// The waving logo behind the playfield and the cycling background colours.
#pragma once

#include <cstdint>

constexpr int LOGO_PATH_POINTS = 504;
// The pen path, points 1..504 (index 0 unused): x values, then y values.
extern const int16_t LogoPathX[LOGO_PATH_POINTS + 1];
extern const int16_t LogoPathY[LOGO_PATH_POINTS + 1];

constexpr int16_t COLUMN_END = 1000;
// The number of entries sampleLogo stores with the stored path (pixels plus
// one terminator per column 50..270).
extern const int LOGO_SAMPLE_CAPACITY;
// The entry before which drawBackdrop takes its mid-way step: the terminator of the
// column nearest the middle of the logo.
extern const int LOGO_SAMPLE_SPLIT;

struct LogoSample {
  int16_t* rowOffsets;  // entries 1..LOGO_SAMPLE_CAPACITY
  uint8_t* colours;
};

// Made once a run, by sampleLogo and buildWaveTables.
struct BackdropTables {
  LogoSample logoSample;
  int16_t upperWave[320], lowerWave[320];
  // rowMap[j][k + 20] for amplitude j 0..50 and row offset k -20..20.
  int16_t rowMap[51][41], rowMapBelow[51][41];
};
// The wave as it moves, frame by frame, from resetBackdrop on.
struct BackdropWave {
  int16_t upperAmp[320], lowerAmp[320];
  uint16_t wavePhase;
};
const BackdropTables& backdropTables();
BackdropWave& backdropWave();

void drawLogo();
void sampleLogo();
void buildWaveTables();
void resetBackdrop();
// Draws the logo through the wave tables into the back buffer and calls
// midway once between its two halves (also when there is no logo to draw):
// what midway draws lies over the left half and under the right one.
void drawBackdrop(void (*midway)());
void advanceBackdrop();
