#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include "base/Ref.h"

NS_CC_BEGIN

// Creation functions by class name, filled during static initialisation by classes that can be made
// by name (the UI widgets). The first registration of a name wins.
class ObjectFactory {
public:
    using Instance = Ref* (*)();
    using InstanceFunc = std::function<Ref*()>;

    struct TInfo {
        TInfo() = default;
        // Registers itself with the factory, so a static TInfo in a class's source registers the class.
        TInfo(const std::string& type, Instance ins);

        std::string _class;
        Instance _fun = nullptr;
        InstanceFunc _func;
    };
    using FactoryMap = std::unordered_map<std::string, TInfo>;

    static ObjectFactory* getInstance();

    virtual ~ObjectFactory() = default;

    void registerType(const TInfo& info);
    // The registration under a name, or null.
    const TInfo* getTypeInfo(const std::string& type) const;

protected:
    ObjectFactory() = default;

private:
    FactoryMap _typeMap;
};

NS_CC_END
