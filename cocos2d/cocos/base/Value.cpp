/*
 * Implements a tagged variant: one union holds either a scalar in place or a pointer to a string,
 * array or map that the value owns, and the type tag says which. Containers hold further values,
 * so copying, freeing and dumping recurse through the tree. The container constructors and copy
 * assignment get their payloads through reset(), the destructor frees them through clear(), and a
 * move only swaps the bits and the tag. The scalar readers switch on the tag and coerce without
 * changing the value.
 */
#include "base/Value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

#include "base/Utils.h"

NS_CC_BEGIN

const Value Value::Null;

namespace {

// Float to integer conversions saturate, and NaN gives 0, as the phones' processors do; a plain
// cast of an out-of-range value is undefined.
int truncateToInt(double v) {
    // NaN must go first: it fails both comparisons below and would reach the cast.
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    // Both limits are exact as doubles, so 3e9 gives 2147483647, while -2.9 passes on to the cast
    // and gives -2.
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

unsigned int truncateToUnsigned(double v) {
    // Negative input is clamped, not wrapped: -5.0 gives 0, while asUnsignedInt() on the integer
    // -5 gives 4294967291.
    if (std::isnan(v) || v <= 0.0) return 0;
    if (v >= static_cast<double>(std::numeric_limits<unsigned int>::max())) {
        return std::numeric_limits<unsigned int>::max();
    }
    return static_cast<unsigned int>(v);
}

// With 16 decimals the widest result is a sign, 309 digits, the point, the decimals and the
// terminator, 328 characters in all.
std::string fixedPoint(double v, int digits) {
    // Large enough for the longest double in fixed notation with 16 decimals.
    char buffer[400];
    snprintf(buffer, sizeof(buffer), "%.*f", digits, v);
    return buffer;
}

void appendTabs(std::string& out, int depth) {
    out.append(static_cast<size_t>(depth), '\t');
}

// Declared ahead because the container writers and dump() call each other, one level deeper per
// nested container.
void dump(const Value& value, int depth, std::string& out);

// Writes either kind of map; keyText turns an entry's key into text. Entries come in the hash
// table's iteration order, so the order of the output is not fixed.
template <class Container, class KeyText>
void dumpContainer(const Container& container, int depth, const char* open, const char* close,
                   KeyText keyText, std::string& out) {
    // A nested container follows its parent's "key: " text, so it moves to a line of its own; the
    // outermost one already starts after the newline from getDescription().
    if (depth > 0) out += "\n";
    appendTabs(out, depth);
    out += open;
    out += "\n";
    for (const auto& entry : container) {
        appendTabs(out, depth + 1);
        out += keyText(entry);
        out += ": ";
        dump(entry.second, depth + 1, out);
    }
    appendTabs(out, depth);
    out += close;
    out += "\n";
}

void dumpVector(const ValueVector& vector, int depth, std::string& out) {
    if (depth > 0) out += "\n";
    appendTabs(out, depth);
    out += "[\n";
    for (size_t i = 0; i < vector.size(); ++i) {
        appendTabs(out, depth + 1);
        out += std::to_string(i);
        out += ": ";
        dump(vector[i], depth + 1, out);
    }
    appendTabs(out, depth);
    out += "]\n";
}

void dump(const Value& value, int depth, std::string& out) {
    switch (value.getType()) {
        case Value::Type::VECTOR:
            dumpVector(value.asValueVector(), depth, out);
            return;
        case Value::Type::MAP:
            dumpContainer(
                value.asValueMap(), depth, "{", "}", [](const auto& entry) { return entry.first; }, out);
            return;
        case Value::Type::INT_KEY_MAP:
            dumpContainer(
                value.asIntKeyMap(), depth, "{", "}",
                [](const auto& entry) { return std::to_string(entry.first); }, out);
            return;
        default:
            out += value.asString();
            out += "\n";
    }
}

ValueMap* newValueMap() {
    auto* map = new ValueMap();
    map->max_load_factor(1.0f);
    return map;
}

ValueMapIntKey* newIntKeyMap() {
    auto* map = new ValueMapIntKey();
    map->max_load_factor(1.0f);
    return map;
}

}  // namespace

Value::Value() : _type(Type::NONE) {
    // Clears all the bits, so a one-byte or four-byte member set later has known bits around it
    // when assignment copies raw.
    _field.raw = 0;
}

Value::Value(unsigned char v) : Value() {
    _type = Type::BYTE;
    _field.byteVal = v;
}

Value::Value(int v) : Value() {
    _type = Type::INTEGER;
    _field.intVal = v;
}

Value::Value(unsigned int v) : Value() {
    _type = Type::UNSIGNED;
    _field.unsignedVal = v;
}

Value::Value(float v) : Value() {
    _type = Type::FLOAT;
    _field.floatVal = v;
}

Value::Value(double v) : Value() {
    _type = Type::DOUBLE;
    _field.doubleVal = v;
}

Value::Value(bool v) : Value() {
    _type = Type::BOOLEAN;
    _field.boolVal = v;
}

Value::Value(const char* v) : Value() {
    // The delegated constructor has left the tag NONE, so reset() allocates; a null pointer keeps
    // the empty string made here.
    reset(Type::STRING);
    if (v) *_field.strVal = v;
}

Value::Value(const std::string& v) : Value() {
    reset(Type::STRING);
    *_field.strVal = v;
}

Value::Value(const ValueVector& v) : Value() {
    reset(Type::VECTOR);
    *_field.vectorVal = v;
}

Value::Value(const ValueMap& v) : Value() {
    reset(Type::MAP);
    *_field.mapVal = v;
}

Value::Value(const ValueMapIntKey& v) : Value() {
    reset(Type::INT_KEY_MAP);
    *_field.intKeyMapVal = v;
}

Value::Value(const Value& other) : Value() {
    *this = other;
}

Value::Value(Value&& other) noexcept : Value() {
    *this = std::move(other);
}

Value::~Value() {
    clear();
}

// The source may sit inside this value's own payload (v = v.asValueMap().at(k)), which reset() or
// clear() would free: both assignments take the source out first and swap it in afterwards.
Value& Value::operator=(const Value& other) {
    if (this == &other) return *this;
    const Type type = other._type;
    switch (type) {
        case Type::STRING:
            // The copy is built as an argument, before swapIntoOwned() calls reset(), so it is
            // complete even if that call frees other. The previous contents leave with the
            // temporary.
            swapIntoOwned(type, std::string(*other._field.strVal), _field.strVal);
            break;
        case Type::VECTOR:
            swapIntoOwned(type, ValueVector(*other._field.vectorVal), _field.vectorVal);
            break;
        case Type::MAP:
            swapIntoOwned(type, ValueMap(*other._field.mapVal), _field.mapVal);
            break;
        case Type::INT_KEY_MAP:
            swapIntoOwned(type, ValueMapIntKey(*other._field.intKeyMapVal), _field.intKeyMapVal);
            break;
        default: {
            // Read before reset(), which may free the container that holds other. One copy of the
            // raw bits serves NONE and the scalar kinds alike.
            const unsigned long long raw = other._field.raw;
            reset(type);
            _field.raw = raw;
        }
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this == &other) return *this;
    // The first pair of swaps empties other to NONE, the second brings its payload here and leaves
    // the old one in taken. If other lives inside that old payload, it is destroyed along with it,
    // by then owning nothing.
    Value taken;
    std::swap(taken._field.raw, other._field.raw);
    std::swap(taken._type, other._type);
    std::swap(_field.raw, taken._field.raw);
    std::swap(_type, taken._type);
    return *this;  // the old payload goes with `taken`
}

unsigned char Value::asByte() const {
    // Keeps the low eight bits of asInt(): 300 gives 44.
    return static_cast<unsigned char>(asInt());
}

int Value::asInt() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal;
        case Type::INTEGER:
            return _field.intVal;
        case Type::UNSIGNED:
            // Wraps rather than saturates: 4294967295 gives -1.
            return static_cast<int>(_field.unsignedVal);
        case Type::FLOAT:
            return truncateToInt(_field.floatVal);
        case Type::DOUBLE:
            return truncateToInt(_field.doubleVal);
        case Type::BOOLEAN:
            return _field.boolVal ? 1 : 0;
        case Type::STRING:
            // atoi reads a leading number and ignores the rest: "12px" gives 12 and "px" gives 0.
            return atoi(_field.strVal->c_str());
        default:
            return 0;
    }
}

unsigned int Value::asUnsignedInt() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal;
        case Type::INTEGER:
            return static_cast<unsigned int>(_field.intVal);
        case Type::UNSIGNED:
            return _field.unsignedVal;
        case Type::FLOAT:
            return truncateToUnsigned(_field.floatVal);
        case Type::DOUBLE:
            return truncateToUnsigned(_field.doubleVal);
        case Type::BOOLEAN:
            return _field.boolVal ? 1u : 0u;
        case Type::STRING:
            return static_cast<unsigned int>(strtoul(_field.strVal->c_str(), nullptr, 10));
        default:
            return 0;
    }
}

float Value::asFloat() const {
    switch (_type) {
        case Type::FLOAT:
            return _field.floatVal;
        case Type::STRING:
            // Decimals after the seventh are dropped before parsing, so "0.123456789" is read as
            // 0.1234567.
            return static_cast<float>(utils::atof(_field.strVal->c_str()));
        default:
            return static_cast<float>(asDouble());
    }
}

double Value::asDouble() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal;
        case Type::INTEGER:
            return _field.intVal;
        case Type::UNSIGNED:
            return _field.unsignedVal;
        case Type::FLOAT:
            return _field.floatVal;
        case Type::DOUBLE:
            return _field.doubleVal;
        case Type::BOOLEAN:
            return _field.boolVal ? 1.0 : 0.0;
        case Type::STRING:
            return utils::atof(_field.strVal->c_str());
        default:
            return 0.0;
    }
}

bool Value::asBool() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal != 0;
        case Type::INTEGER:
            return _field.intVal != 0;
        case Type::UNSIGNED:
            return _field.unsignedVal != 0;
        case Type::FLOAT:
            return _field.floatVal != 0.0f;
        case Type::DOUBLE:
            return _field.doubleVal != 0.0;
        case Type::BOOLEAN:
            return _field.boolVal;
        case Type::STRING:
            // The text is compared, not parsed: "0.0" and "False" both count as true.
            return *_field.strVal != "0" && *_field.strVal != "false";
        default:
            return false;
    }
}

std::string Value::asString() const {
    switch (_type) {
        case Type::BYTE:
            // A byte becomes one character, not digits: 65 gives "A".
            return std::string(1, static_cast<char>(_field.byteVal));
        case Type::INTEGER:
            return std::to_string(_field.intVal);
        case Type::UNSIGNED:
            return std::to_string(_field.unsignedVal);
        case Type::FLOAT:
            // Trailing zeros stay: 0.5f gives "0.5000000". Seven is also the number of decimals
            // utils::atof keeps when such text is read back.
            return fixedPoint(_field.floatVal, 7);
        case Type::DOUBLE:
            return fixedPoint(_field.doubleVal, 16);
        case Type::BOOLEAN:
            return _field.boolVal ? "true" : "false";
        case Type::STRING:
            return *_field.strVal;
        default:
            return std::string();
    }
}

ValueVector& Value::asValueVector() {
    // The tag is not checked: in a value of another kind the union's bits are no vector pointer,
    // so test getType() first, as dump() does. The map accessors below follow the same rule.
    return *_field.vectorVal;
}
const ValueVector& Value::asValueVector() const {
    return *_field.vectorVal;
}
ValueMap& Value::asValueMap() {
    return *_field.mapVal;
}
const ValueMap& Value::asValueMap() const {
    return *_field.mapVal;
}
ValueMapIntKey& Value::asIntKeyMap() {
    return *_field.intKeyMapVal;
}
const ValueMapIntKey& Value::asIntKeyMap() const {
    return *_field.intKeyMapVal;
}

std::string Value::getDescription() const {
    std::string out = "\n";
    dump(*this, 0, out);
    return out;
}

// Deleting a container runs the destructors of the values in it, so a whole tree is freed by this
// one call.
void Value::clear() {
    switch (_type) {
        case Type::STRING:
            delete _field.strVal;
            break;
        case Type::VECTOR:
            delete _field.vectorVal;
            break;
        case Type::MAP:
            delete _field.mapVal;
            break;
        case Type::INT_KEY_MAP:
            delete _field.intKeyMapVal;
            break;
        default:
            break;
    }
    // With the pointer gone and the tag NONE, a second clear() or the destructor frees nothing.
    _field.raw = 0;
    _type = Type::NONE;
}

void Value::reset(Type type) {
    // A payload of the same kind keeps its contents: reset(Type::VECTOR) on three elements leaves
    // three. swapIntoOwned() depends on this to reuse the container.
    if (_type == type) return;
    clear();
    switch (type) {
        case Type::STRING:
            _field.strVal = new std::string();
            break;
        case Type::VECTOR:
            _field.vectorVal = new ValueVector();
            break;
        case Type::MAP:
            _field.mapVal = newValueMap();
            break;
        case Type::INT_KEY_MAP:
            _field.intKeyMapVal = newIntKeyMap();
            break;
        default:
            break;
    }
    // Set last: if an allocation above throws, the value is still a valid NONE and not a tag
    // without its payload.
    _type = type;
}

NS_CC_END
