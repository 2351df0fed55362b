// The eyes above the playfield.
#pragma once

void closeEyes();
void updateEyes();
