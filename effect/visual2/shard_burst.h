// Shard bursts, rising streaks and the shard tornado: thirty "kyper0" shards thrown from a ring
// above a point along curved paths, thirty green streaks shooting up and outwards from a ring on
// the ground, and a tornado of three shard bursts, forty spinning wind rings and a wind twister.
// Nothing here keeps what it makes. Game thread only.
#pragma once

// Shards of size a from a ring of radius r / 2 at 1.5 h out to 1.5 r at 0.5 h, living about L,
// starting between `delay` and `delay` + 0.6 s.
void SpawnShardBurst(const float* point, double lifetime, double delay, float size, float radius, float height);
// Green streaks of size a from a ring of radius r, up to about 3.6 r.
void SpawnRisingStreaks(const float* point, double delay, float size, float radius);
// The tornado of scale s.
void SpawnShardTornado(const float* point, float scale);
