#pragma once

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>
#include <map>
#include <string>

class TRQJsonArray;

// A JSON object converted into a map ordered by member name. Getters never throw: a missing
// member, or one of another kind, gives null, 0, false or the empty text.
class TRQJsonObject {
public:
    boost::shared_ptr<TRQJsonObject> getObject(const std::string& name) const;
    boost::shared_ptr<TRQJsonArray> getArray(const std::string& name) const;
    double getNumber(const std::string& name) const;
    bool getBool(const std::string& name) const;
    std::string getString(const std::string& name) const;
    bool getIsValidKey(const std::string& name) const;

    void addAnyValue(const std::string& name, const boost::any& value);
    void addValue(const std::string& name, double value);
    void addValue(const std::string& name, bool value);
    void addValue(const std::string& name, const std::string& value);
    // Without this a C string would be taken as a bool.
    void addValue(const std::string& name, const char* value);
    void addValue(const std::string& name, const boost::shared_ptr<TRQJsonArray>& value);
    void addValue(const std::string& name, const boost::shared_ptr<TRQJsonObject>& value);

    const std::map<std::string, boost::any>& getMembers() const { return m_members; }

private:
    template <typename T>
    const T* find(const std::string& name) const;

    std::map<std::string, boost::any> m_members;
};
