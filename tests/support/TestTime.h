// Wait limits for the tests, scaled by LENSORDERS_TIME_SCALE.
#pragma once

// The factor for every wait limit in the tests, from LENSORDERS_TIME_SCALE (1 when unset or
// not a whole number from 1 on). Sanitized runs set it, so a slow run is not a failure.
int TimeScale();

// A wait limit in milliseconds, scaled.
int ScaledMs(int ms);
