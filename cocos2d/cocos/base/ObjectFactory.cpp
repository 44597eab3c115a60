#include "base/ObjectFactory.h"

#include <new>

NS_CC_BEGIN

ObjectFactory::TInfo::TInfo(const std::string& type, Instance ins) : _class(type), _fun(ins) {
    ObjectFactory::getInstance()->registerType(*this);
}

ObjectFactory* ObjectFactory::getInstance() {
    // Lives to the end of the process; registrations run during static initialisation, in any order.
    static ObjectFactory* const instance = new (std::nothrow) ObjectFactory();
    return instance;
}

void ObjectFactory::registerType(const TInfo& info) {
    _typeMap.emplace(info._class, info);
}

const ObjectFactory::TInfo* ObjectFactory::getTypeInfo(const std::string& type) const {
    const auto found = _typeMap.find(type);
    return found != _typeMap.end() ? &found->second : nullptr;
}

NS_CC_END
