#pragma once

// The environment the program sets for itself before anything else.
void setStartupEnvironment();

// Fixed scaling and font resolution, set once the program knows it is the
// only instance.
void setScalingEnvironment();
