#pragma once
// The four families of effects, each adding its entry points to the library's table.
// A name no family adds is not found, as in a library without that export.

#include "filterlib/registry.h"

namespace filterlib {

void registerPointEffects(Exports& exports);
void registerNeighbourhoodEffects(Exports& exports);
void registerGeometricEffects(Exports& exports);
void registerStochasticEffects(Exports& exports);

}  // namespace filterlib
