// Least bodies of the second visual-effect family's classes and recipes that the first family
// already calls. Each class registers like the real class and ends at its first update, drawing
// nothing; each recipe makes nothing. The real ones replace them one by one.
#include "effect/visual2/impacts.h"

// The impact recipes make nothing yet.
void SpawnSparkBallBurst(const float*, bool, float, float, float, float, float, bool, int, double) {}

void SpawnMapleBurst(const float*, float) {}

void SpawnSparkSwirl(const float*, std::uint32_t, float) {}

void SpawnEruption(const float*, bool, float, float, bool, double, double) {}
