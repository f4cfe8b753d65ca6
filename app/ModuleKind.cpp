/*
 * Lists the six built-in kinds. The vector's order is the menu's order, and each record's type key
 * is the one that node names and set files use for that kind.
 */
#include "ModuleKind.h"

#include "CBCSPage.h"
#include "GesturePage.h"
#include "NNIPage.h"
#include "NoiseGenerator.h"
#include "RGBPage.h"
#include "TriggerPage.h"

std::vector<ModuleKind> builtInModuleKinds() {
    return {
        moduleKindOf<NNIPage>("interpolate", "Interpolate"),
        moduleKindOf<CBCSPage>("concatenate", "Concatenate"),
        moduleKindOf<TriggerPage>("trigger", "Trigger"),
        moduleKindOf<RGBPage>("draw", "Draw"),
        moduleKindOf<GesturePage>("gesture", "Gesture"),
        moduleKindOf<NoiseGenerator>("noise", "Noise"),
    };
}
