// Casting pictures: the magic circle (four turning circle billboards that grow and turn during
// the first 60 % of their two seconds, with a closing flash) and the concentration rings (light
// gathering at a raised point while two red tube rings turn on the ground and wind swirls
// spread). Recipes only; nothing is kept. Game thread only.
#pragma once

void SpawnMagicCircle(const float* point, float scale);
// The gathering sits `height` above the point.
void SpawnConcentrationRings(const float* point, float height, float scale);
