// The models of the assets folder, each read once and shared.
//
// Scenes name a model by its path under the assets folder
// ("models/elevator/car.glb"); the first Get reads the file and every later
// one returns the same model, so fifty enemies of a kind share one mesh and
// one set of clips (and the renderer uploads them once). The cache lives as
// long as the process, across scene loads; a bad file throws a DataError
// naming it (see GltfReader), and a game registers a startup check that gets
// every model its scenes name, so a missing or broken file stops the start
// before any scene is built.
#pragma once

#include <string_view>

#include "platform/assets/model.h"

namespace platform {

class ModelLibrary {
public:
    // Paths that leave the assets folder ("..", absolute) are refused.
    static ModelPtr Get(std::string_view path);
    // The model if it was read already, else null; never reads.
    static ModelPtr Find(std::string_view path);
    // Forgets every model (tests that write model files of their own).
    static void Clear();
};

}  // namespace platform
