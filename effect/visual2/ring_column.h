// Ring columns: a stack of ten turning rings rising 9 units above a point (whatever the scale)
// with glowing sparks climbing around it; one, two or three sparks a round, or a pentacle of
// five small columns round a large one. Nothing is kept. Game thread only.
#pragma once

// Ten rings z wide from the point up to H, 0.06 s apart, each turned a little further.
void SpawnRingStack(const float* position, const wchar_t* texture, float size, float height);
// One spark within radius R climbing from H / 5, k wide and 4 k high, after the delay.
void SpawnRisingSpark(const float* position, float radius, float height, float size, double delay);
void SpawnRingColumn(const float* position, float scale);
void SpawnRingColumnDouble(const float* position, float scale);
void SpawnRingPentacle(const float* position, float scale);
