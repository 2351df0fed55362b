// The pop-ups of the frame loop: quit?, sound on/off, speed menu.
#pragma once

void quitDialog();
void soundToggle();
void speedMenu();
