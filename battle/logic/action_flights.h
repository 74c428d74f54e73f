// What an action sends across the field, handed to its presentation order: the rules keep their
// own records of a thrown item's flight (the throw record), of the objects thrown from the acting
// unit (bombs and trap looks) and of the items knocked off a struck unit; the presentation plays
// them as one list of flying units and effects (the order's projectile).
//
// Game thread only; the projectile only reads the order's records and shares their tokens.
#pragma once

#include <memory>

#include "battle/act/action.h"

namespace tovel::battle::logic {

// Hangs what the order threw or knocked onto the floor on it as its projectile, unless it has one
// already:
// - a thrown item leaves the thrower at the strike start and flies to its landing cell (where it
//   stays), or to its aim when it did not come to rest: it hit a target or found no cell (thud,
//   gone) or it broke (crash, gone); `thrown_keep` is what the throw holds until it flies;
// - bombs are tossed and trap looks shot from the user at the first hit, each once the actors it
//   waits for are set up (a throw onto a trap of its kind shows the landing effect);
// - knocked items fly from the struck unit: whole they stay, broken they crash (gone when the
//   whole stack broke). Knocked items from another place than the thrower are not flown (the
//   record has one origin).
void hand_projectile(act::action_t& order, std::shared_ptr<void> thrown_keep = {});

} // namespace tovel::battle::logic
