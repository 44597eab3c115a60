#pragma once

// Base of every model kept in the model registry.
class AbstractModel {
public:
    virtual ~AbstractModel() = default;
};
