#pragma once

#include <cstdint>
#include <map>

// A map from small integer ids to factories, plain functions that make a new T.
template <typename T>
class TRQFactoryRegistry {
public:
    using Factory = T* (*)();

    virtual ~TRQFactoryRegistry() = default;

    void addFactory(int32_t id, Factory factory) { m_factories[id] = factory; }
    Factory getFactory(int32_t id) const {
        auto it = m_factories.find(id);
        return it == m_factories.end() ? nullptr : it->second;
    }
    void clear() { m_factories.clear(); }

private:
    std::map<int32_t, Factory> m_factories;
};
