// The title sequence at start-up.
#pragma once

// The maker's credit line under the title.
extern const char* const TITLE_CREDIT_LINE;

void playTitleSequence();
