// Recipes of a billowing smoke disc, falling petals and maple leaves, evasion sparks and single
// slash streaks (the maple burst the first family calls is declared in impacts.h). None keeps
// what it makes. Game thread only.
#pragma once

// A smoke ball and 600 puffs filling a disc of radius 30 that faces the camera, from the centre
// outwards after 0.5 s.
void SpawnSmokeDisc(const float* point);
// 24 red knife slashes 0.03 s apart.
void SpawnKnifeFlurryRed(const float* point);
// Rings, a spinning blow and eight stacked falls of cherry petals with their sounds.
void SpawnSakuraBlossom(const float* point);
// Four falls of maple leaves (white and red, in two kinds each), `delay` seconds late.
void SpawnMapleSwirl(const float* point, float size, double delay);
// A fire vortex, five maple swirls from 0.6 s on and a hundred leaves fluttering up around the
// point within the first half second.
void SpawnMapleStorm(const float* point);
// Ten drifting sparks on a circle of the radius, each of the size.
void SpawnEvasionSparks(const float* point, float radius, float size);
// One slash streak through the point at a screen angle in degrees (mirrored when mirror < 0),
// with two hit flashes, a hit burst and streaks, all `delay` seconds late.
void SpawnSlashStreak(const float* point, float size, float angle, float mirror, float length, double delay);
