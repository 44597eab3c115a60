#include "game/model/Model.h"

#include <new>

Model::Registry* Model::sharedModel() {
    // Never destroyed: models live until the process ends.
    static Registry* registry = new (std::nothrow) Registry();
    return registry;
}
