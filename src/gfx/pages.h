// The standard framed page and the intro page.
#pragma once

void showStandardPage();
void showIntroPage();
