// Least bodies of the second visual-effect family's classes and recipes that the first family
// already calls. Each class registers like the real class and ends at its first update, drawing
// nothing; each recipe makes nothing. The real ones replace them one by one.
#include "effect/visual2/impacts.h"

void SpawnMapleBurst(const float*, float) {}

void SpawnEruption(const float*, bool, float, float, bool, double, double) {}
