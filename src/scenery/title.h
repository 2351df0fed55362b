// The title sequence at start-up.
#pragma once

// The maker's credit line under the title.
extern const char* const TITLE_CREDIT_LINE;

void playTitleSequence();

// The wipe of the title sequence on its own: slides back-buffer rows 80..125
// up the screen from the bottom edge, one copy per retrace, at the pace of
// playState.speedMode.
void wipeTitleLogo();
