// Least bodies of the second visual-effect family's classes that the first family already calls.
// Each registers like the real class and ends at its first update, drawing nothing; the classes
// replace them one by one.
#include "effect/visual2/upper.h"

namespace efEffect {

CUpper::CUpper(const float*, float, std::uint32_t, float, bool, int) : CFrameEffect(kEffectUpdateOnlyGroup) {}

bool CUpper::Update(double) { return false; }

} // namespace efEffect
