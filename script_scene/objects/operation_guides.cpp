#include "script_scene/objects/operation_guides.h"

#include <cstddef>

std::deque<OperationGuidePtr>& OperationGuides()
{
    static std::deque<OperationGuidePtr> guides;
    return guides;
}

bool StepOperationGuide(OperationGuide* guide) { return !guide || guide->Step(); }

void StepOperationGuides()
{
    auto& guides = OperationGuides();
    for (size_t i = 0; i < guides.size();) {
        // The entry is held while it steps: the step may change the list.
        const OperationGuidePtr guide = guides[i];
        if (!StepOperationGuide(guide.get())) {
            ++i;
            continue;
        }
        // Removed by identity: the step may have removed or added entries before it.
        if (i < guides.size() && guides[i] == guide) {
            guides.erase(guides.begin() + std::ptrdiff_t(i));
        } else {
            for (size_t k = 0; k < guides.size(); ++k)
                if (guides[k] == guide) {
                    guides.erase(guides.begin() + std::ptrdiff_t(k));
                    if (k < i)
                        --i;
                    break;
                }
        }
    }
}
