/*
 * Stores members as boost::any values in a map and reads them back by exact type. The typed
 * getters share find and turn its null into their own default, while the addValue overloads end in
 * addAnyValue.
 */
#include "Helpers/TRQJsonObject.h"

#include "Helpers/TRQJsonArray.h"

// The pointer form of any_cast gives null on a type mismatch instead of throwing. Types must match
// exactly: a member stored as an int is not found as a double, so getNumber answers 0 for it.
template <typename T>
const T* TRQJsonObject::find(const std::string& name) const {
    auto it = m_members.find(name);
    return it == m_members.end() ? nullptr : boost::any_cast<T>(&it->second);
}

boost::shared_ptr<TRQJsonObject> TRQJsonObject::getObject(const std::string& name) const {
    const auto* value = find<boost::shared_ptr<TRQJsonObject>>(name);
    return value ? *value : boost::shared_ptr<TRQJsonObject>();
}

boost::shared_ptr<TRQJsonArray> TRQJsonObject::getArray(const std::string& name) const {
    const auto* value = find<boost::shared_ptr<TRQJsonArray>>(name);
    return value ? *value : boost::shared_ptr<TRQJsonArray>();
}

double TRQJsonObject::getNumber(const std::string& name) const {
    const auto* value = find<double>(name);
    return value ? *value : 0.0;
}

bool TRQJsonObject::getBool(const std::string& name) const {
    const auto* value = find<bool>(name);
    return value ? *value : false;
}

std::string TRQJsonObject::getString(const std::string& name) const {
    const auto* value = find<std::string>(name);
    return value ? *value : std::string();
}

// Tells a missing member from one whose value equals the getter's default, whatever its kind.
bool TRQJsonObject::getIsValidKey(const std::string& name) const {
    return m_members.count(name) > 0;
}

// A repeated name replaces the earlier value, even one of another kind.
void TRQJsonObject::addAnyValue(const std::string& name, const boost::any& value) {
    m_members[name] = value;
}

void TRQJsonObject::addValue(const std::string& name, double value) {
    addAnyValue(name, value);
}
void TRQJsonObject::addValue(const std::string& name, bool value) {
    addAnyValue(name, value);
}
void TRQJsonObject::addValue(const std::string& name, const std::string& value) {
    addAnyValue(name, value);
}
void TRQJsonObject::addValue(const std::string& name, const char* value) {
    addAnyValue(name, std::string(value ? value : ""));
}
void TRQJsonObject::addValue(const std::string& name, const boost::shared_ptr<TRQJsonArray>& value) {
    addAnyValue(name, value);
}
void TRQJsonObject::addValue(const std::string& name, const boost::shared_ptr<TRQJsonObject>& value) {
    addAnyValue(name, value);
}
