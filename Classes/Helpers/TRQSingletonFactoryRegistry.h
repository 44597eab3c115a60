#pragma once

#include <cstdint>
#include <map>

#include "Helpers/TRQFactoryRegistry.h"

// Holds one instance per id, made by the id's factory on the first get and kept from then on.
// An id asked for before it has a factory keeps answering null until clearInstanceMap.
template <typename T>
class TRQSingletonFactoryRegistry {
public:
    using Factory = typename TRQFactoryRegistry<T>::Factory;
    using PostCreateHook = void (*)(T*);

    TRQSingletonFactoryRegistry() = default;
    TRQSingletonFactoryRegistry(const TRQSingletonFactoryRegistry&) = delete;
    TRQSingletonFactoryRegistry& operator=(const TRQSingletonFactoryRegistry&) = delete;

    virtual ~TRQSingletonFactoryRegistry() {
        for (auto& entry : m_instances) delete entry.second;
        m_instances.clear();
        m_factories.clear();
    }

    // Replaces an earlier factory of the id; creates nothing.
    virtual void addFactory(int32_t id, Factory factory) { m_factories.addFactory(id, factory); }

    // Stores object only when the id has no entry yet (a stored null counts as an entry).
    virtual void add(int32_t id, T* object) { m_instances.emplace(id, object); }

    // Releases every instance in id order and forgets them; the factories stay. Reference-counted
    // elements are released, others deleted.
    virtual void clearInstanceMap() {
        for (auto& entry : m_instances) {
            if (!entry.second) continue;
            if constexpr (requires(T * object) { object->release(); }) {
                entry.second->release();
            } else {
                delete entry.second;
            }
        }
        m_instances.clear();
    }

    virtual T* get(int32_t id) {
        auto it = m_instances.find(id);
        if (it != m_instances.end()) return it->second;
        Factory factory = m_factories.getFactory(id);
        T* object = factory ? factory() : nullptr;
        if (m_postCreate && object) m_postCreate(object);
        m_instances.emplace(id, object);
        return object;
    }

    virtual void postCreate(T*) {}

    // Whether the id has an instance (made or added), without making one.
    bool hasInstance(int32_t id) const {
        const auto it = m_instances.find(id);
        return it != m_instances.end() && it->second != nullptr;
    }

    // The id's instance as a U, or null when there is none or it is of another class.
    template <typename U>
    U* get(int32_t id) {
        return dynamic_cast<U*>(get(id));
    }

    void setPostCreateHook(PostCreateHook hook) { m_postCreate = hook; }

private:
    std::map<int32_t, T*> m_instances;
    TRQFactoryRegistry<T> m_factories;
    PostCreateHook m_postCreate = nullptr;
};
