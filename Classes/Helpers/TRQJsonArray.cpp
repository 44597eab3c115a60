/*
 * Keeps elements as boost::any values and reads them back by exact type. The typed addValue
 * overloads all pass through addAnyValue, which filters by held type, while the getters pass
 * through at, which checks the index.
 */
#include "Helpers/TRQJsonArray.h"

#include <cstdint>
#include <stdexcept>

#include "Helpers/TRQJsonObject.h"

const boost::any& TRQJsonArray::at(int index) const {
    // A negative index turns into a large unsigned one, -1 into 4294967295 for a 32-bit int, so
    // one comparison covers both ends.
    if (static_cast<size_t>(static_cast<unsigned>(index)) >= m_values.size()) {
        throw std::out_of_range("TRQJsonArray index out of range");
    }
    return m_values[static_cast<unsigned>(index)];
}

boost::shared_ptr<TRQJsonObject> TRQJsonArray::getObject(int index) const {
    const auto* value = boost::any_cast<boost::shared_ptr<TRQJsonObject>>(&at(index));
    return value ? *value : boost::shared_ptr<TRQJsonObject>();
}

std::string TRQJsonArray::getString(int index) const {
    const auto* value = boost::any_cast<std::string>(&at(index));
    return value ? *value : std::string();
}

void TRQJsonArray::addAnyValue(const boost::any& value) {
    const std::type_info& type = value.type();
    if (type == typeid(bool) || type == typeid(double) || type == typeid(std::string) ||
        type == typeid(boost::shared_ptr<TRQJsonObject>) || type == typeid(boost::shared_ptr<TRQJsonArray>) ||
        type == typeid(int32_t) || type == typeid(float)) {
        m_values.push_back(value);
    }
}

void TRQJsonArray::addValue(double value) {
    addAnyValue(value);
}
void TRQJsonArray::addValue(bool value) {
    addAnyValue(value);
}
void TRQJsonArray::addValue(const std::string& value) {
    addAnyValue(value);
}
// The text is copied into a std::string, since addAnyValue would drop a bare char pointer. Null
// becomes the empty text.
void TRQJsonArray::addValue(const char* value) {
    addAnyValue(std::string(value ? value : ""));
}
void TRQJsonArray::addValue(const boost::shared_ptr<TRQJsonArray>& value) {
    addAnyValue(value);
}
void TRQJsonArray::addValue(const boost::shared_ptr<TRQJsonObject>& value) {
    addAnyValue(value);
}
