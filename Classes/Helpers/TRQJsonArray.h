#pragma once

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

class TRQJsonObject;

// A JSON array of converted values, in order.
class TRQJsonArray {
public:
    int size() const { return static_cast<int>(m_values.size()); }
    // An index not below the size (a negative one included) throws std::out_of_range; an
    // element of another kind gives null or the empty text.
    boost::shared_ptr<TRQJsonObject> getObject(int index) const;
    std::string getString(int index) const;

    // Keeps only the kinds a JSON value can convert to (and 32-bit ints and floats); any other
    // kind is dropped.
    void addAnyValue(const boost::any& value);
    void addValue(double value);
    void addValue(bool value);
    void addValue(const std::string& value);
    void addValue(const char* value);
    void addValue(const boost::shared_ptr<TRQJsonArray>& value);
    void addValue(const boost::shared_ptr<TRQJsonObject>& value);

    const std::vector<boost::any>& getValues() const { return m_values; }

private:
    const boost::any& at(int index) const;

    std::vector<boost::any> m_values;
};
