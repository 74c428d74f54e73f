// The operation guides that scripts show over the scene (the battle HUD's table of the game's
// controls, faded in and out): the scene draw steps every guide of the list once a frame, and the
// guide draws itself during its step. The guides themselves belong to the battle HUD; this list
// only holds and steps them.
//
// Main thread only.
#pragma once

#include <deque>
#include <memory>

class OperationGuide {
public:
    virtual ~OperationGuide() = default;
    // One frame of the guide: fade, then draw while it shows. True when it has finished (hidden
    // and no longer fading) and is to be removed.
    virtual bool Step() = 0;
};

using OperationGuidePtr = std::shared_ptr<OperationGuide>;

// The program-wide list, oldest first. Those who show guides append to it and keep a shared
// reference to hide them later.
std::deque<OperationGuidePtr>& OperationGuides();

// The step of one guide: true when it is to be removed (an empty entry is).
bool StepOperationGuide(OperationGuide* guide);

// Steps every guide in list order and removes those that finished and the empty entries. A
// guide appended during the walk is stepped in the same walk.
void StepOperationGuides();
