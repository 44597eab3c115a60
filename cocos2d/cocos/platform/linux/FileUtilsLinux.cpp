/*
 * Resolves resource names, picks the per-user writable folder and turns property lists into engine
 * values and back. Relative names are joined to one resource root, which the constructor derives
 * from the executable's path and setResourceRootPath can replace. Reading goes from bytes through
 * PropertyList::parse to a PlistObject tree, then recursively to a Value; writing runs the other
 * way and ends as XML text. Readers answer bad or missing input with an empty map or vector,
 * writers with false.
 */
#include "platform/linux/FileUtilsLinux.h"

#include <ftw.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>

#include "base/Log.h"
#include "platform/linux/PropertyList.h"

NS_CC_BEGIN

namespace {

// Open descriptors the folder walk of removeDirectory may hold.
constexpr int kRemoveWalkDescriptors = 64;

// An empty string stays empty: a slash added to it would turn a bare file name into one with a
// stray "/" in front when bundlePath joins the parts.
std::string withSlash(const std::string& s) {
    return s.empty() || s.back() == '/' ? s : s + "/";
}

std::string executablePath() {
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length. A
    // failure gives an empty path, which the constructor answers with its fallback names.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) return "";
    return std::string(buffer, static_cast<size_t>(n));
}

// A relative or unset HOME is passed over in favour of the user database, and /tmp is the last
// resort, so getWritablePath still has a base to append to.
std::string homeFolder() {
    const char* home = getenv("HOME");
    if (home && home[0] == '/') return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "/tmp";
}

// stat follows symbolic links, so a dangling link counts as missing; a folder counts as existing
// just like a file.
bool exists(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

// ---------------------------------------------------------------------------------------------
// Property-list objects and engine values

Value integerValue(const PlistObject& object) {
    // The bits are read as unsigned before the conversion, otherwise a value above the signed
    // 64-bit range would come out negative. A double holds integers exactly only up to 2^53, so
    // larger ones may be rounded.
    if (object.integerIsUnsigned) return Value(static_cast<double>(static_cast<uint64_t>(object.integer)));
    const int64_t v = object.integer;
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
        return Value(static_cast<int>(v));
    }
    // Wider values keep their magnitude rather than wrapping to 32 bits.
    if (v > 0 && v <= static_cast<int64_t>(std::numeric_limits<unsigned int>::max())) {
        // For example 3000000000 exceeds the int maximum of 2147483647 but fits here, while
        // 5000000000 falls through to the double below.
        return Value(static_cast<unsigned int>(v));
    }
    return Value(static_cast<double>(v));
}

// Walks the tree depth first and copies it, so the result does not depend on the parsed object
// afterwards.
Value convertPlistObjectToValue(const PlistObject& object) {
    switch (object.kind) {
        case PlistObject::Kind::String:
            return Value(object.text);
        case PlistObject::Kind::Boolean:
            return Value(object.boolean);
        case PlistObject::Kind::Real:
            return Value(object.real);
        case PlistObject::Kind::Integer:
            return integerValue(object);
        case PlistObject::Kind::Dictionary: {
            Value result{ValueMap()};
            ValueMap& map = result.asValueMap();
            // keys and array run in parallel: the value of keys[i] is array[i], so both must have
            // the same length. With a duplicate key the later entry overwrites the earlier one.
            for (size_t i = 0; i < object.keys.size(); ++i)
                map[object.keys[i]] = convertPlistObjectToValue(object.array[i]);
            return result;
        }
        case PlistObject::Kind::Array: {
            Value result{ValueVector()};
            ValueVector& vector = result.asValueVector();
            vector.reserve(object.array.size());
            for (const auto& element : object.array) vector.push_back(convertPlistObjectToValue(element));
            return result;
        }
        default:
            return Value();  // dates, data and the like have no engine value
    }
}

// False for a value a property list cannot hold (none, integer-key map).
bool convertValueToPlistObject(const Value& value, PlistObject& out) {
    // Some types widen on the way out: a byte is stored as an integer and a float as a real, so
    // reading the list back yields an integer and a double.
    switch (value.getType()) {
        case Value::Type::BYTE:
        case Value::Type::INTEGER:
            out.kind = PlistObject::Kind::Integer;
            out.integer = value.asInt();
            return true;
        case Value::Type::UNSIGNED:
            out.kind = PlistObject::Kind::Integer;
            // Widening keeps the value positive, and integerValue turns one above the int maximum
            // back into an unsigned on reading.
            out.integer = value.asUnsignedInt();
            return true;
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
            out.kind = PlistObject::Kind::Real;
            out.real = value.asDouble();
            return true;
        case Value::Type::BOOLEAN:
            out.kind = PlistObject::Kind::Boolean;
            out.boolean = value.asBool();
            return true;
        case Value::Type::STRING:
            out.kind = PlistObject::Kind::String;
            out.text = value.asString();
            return true;
        case Value::Type::VECTOR:
            out.kind = PlistObject::Kind::Array;
            for (const auto& element : value.asValueVector()) {
                out.array.emplace_back();
                // The child is filled in place inside its parent. One unsupported element at any
                // depth fails the whole conversion and leaves out half filled, so callers must
                // discard it on false.
                if (!convertValueToPlistObject(element, out.array.back())) return false;
            }
            return true;
        case Value::Type::MAP:
            out.kind = PlistObject::Kind::Dictionary;
            for (const auto& [key, element] : value.asValueMap()) {
                out.keys.push_back(key);
                out.array.emplace_back();
                if (!convertValueToPlistObject(element, out.array.back())) return false;
            }
            return true;
        default:
            return false;
    }
}

bool parsePlist(const Data& data, PlistObject& root) {
    if (data.isNull()) return false;
    return PropertyList::parse(data.getBytes(), static_cast<size_t>(data.getSize()), root);
}

// Callback for the nftw walk in removeDirectory. A non-zero result stops the walk at once, so
// entries not yet visited stay on disk.
int removeEntry(const char* path, const struct stat* /*info*/, int /*type*/, FTW* /*walk*/) {
    const int result = remove(path);
    if (result != 0) log("Fail to remove: %s ", path);
    return result;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    if (s_sharedFileUtils) return s_sharedFileUtils;
    s_sharedFileUtils = new (std::nothrow) FileUtilsLinux();
    // A failed init leaves the shared pointer null, so the caller gets null and the next call
    // tries again from the start.
    if (s_sharedFileUtils && !s_sharedFileUtils->init()) {
        delete s_sharedFileUtils;
        s_sharedFileUtils = nullptr;
    }
    return s_sharedFileUtils;
}

FileUtilsLinux::FileUtilsLinux() {
    const std::string exe = executablePath();
    const size_t slash = exe.rfind('/');
    // With the executable at /opt/game/demo the root becomes /opt/game/Resources/ and the
    // application folder name demo. Without a known path the root is relative to the working
    // directory.
    _resourceRootPath = slash == std::string::npos ? "Resources/" : exe.substr(0, slash + 1) + "Resources/";
    _applicationFolderName = slash == std::string::npos ? "cocos2d" : exe.substr(slash + 1);
}

FileUtilsLinux::~FileUtilsLinux() = default;

void FileUtilsLinux::setResourceRootPath(const std::string& path) {
    _resourceRootPath = withSlash(path);
    // Cached lookups may point into the previous root, so they are dropped for names to be
    // resolved again.
    _fullPathCache.clear();
}

void FileUtilsLinux::setApplicationFolderName(const std::string& name) {
    _applicationFolderName = name;
}

// A path already set in _writablePath wins and is returned as it is. Otherwise the path is worked
// out on each call: XDG_DATA_HOME=/data and the name demo give /data/demo/. A relative
// XDG_DATA_HOME is ignored.
std::string FileUtilsLinux::getWritablePath() const {
    if (!_writablePath.empty()) return _writablePath;
    const char* dataHome = getenv("XDG_DATA_HOME");
    const std::string base = dataHome && dataHome[0] == '/' ? dataHome : homeFolder() + "/.local/share";
    const std::string path = withSlash(base) + _applicationFolderName + "/";
    // The folder is expected to exist, as the phone's documents folder always does.
    const_cast<FileUtilsLinux*>(this)->createDirectory(path);
    return path;
}

std::string FileUtilsLinux::bundlePath(const std::string& directory, const std::string& filename) const {
    return _resourceRootPath + withSlash(directory) + filename;
}

bool FileUtilsLinux::isFileExistInternal(const std::string& filePath) const {
    if (filePath.empty()) return false;
    if (filePath[0] == '/') return exists(filePath);
    const size_t slash = filePath.rfind('/');
    if (slash == std::string::npos) return exists(bundlePath("", filePath));
    // The name is split at its last slash and joined again under the root, so img/a.png is looked
    // up as the root followed by img/a.png.
    return exists(bundlePath(filePath.substr(0, slash), filePath.substr(slash + 1)));
}

std::string FileUtilsLinux::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                               const std::string& filename) const {
    // An absolute directory is joined without adding a slash, so it must already end with one;
    // bundlePath adds it for relative ones. An empty result means not found.
    const std::string fullPath =
        !directory.empty() && directory[0] == '/' ? directory + filename : bundlePath(directory, filename);
    return exists(fullPath) ? fullPath : "";
}

bool FileUtilsLinux::createDirectory(const std::string& path) {
    return FileUtils::createDirectory(path);
}

bool FileUtilsLinux::removeDirectory(const std::string& path) {
    if (path.empty()) return false;
    // FTW_DEPTH visits the contents before their folder, which remove needs because it refuses a
    // folder that is not empty. FTW_PHYS keeps the walk from following symbolic links, so a link
    // is removed and its target left alone.
    return nftw(path.c_str(), removeEntry, kRemoveWalkDescriptors, FTW_DEPTH | FTW_PHYS) == 0;
}

ValueMap FileUtilsLinux::getValueMapFromFile(const std::string& filename) {
    const Data data = FileUtils::getInstance()->getDataFromFile(filename);
    return getValueMapFromData(reinterpret_cast<const char*>(data.getBytes()),
                               static_cast<int>(data.getSize()));
}

ValueMap FileUtilsLinux::getValueMapFromData(const char* filedata, int filesize) {
    if (!filedata || filesize <= 0) return ValueMap();
    PlistObject root;
    if (!PropertyList::parse(reinterpret_cast<const unsigned char*>(filedata), static_cast<size_t>(filesize),
                             root) ||
        root.kind != PlistObject::Kind::Dictionary) {
        // Broken data and a list whose root is not a dictionary both end here, so callers cannot
        // tell them from an empty dictionary.
        return ValueMap();
    }
    Value converted = convertPlistObjectToValue(root);
    // The kind check above guarantees that converted holds a map. Moving it out spares a deep copy
    // of the whole tree.
    return std::move(converted.asValueMap());
}

ValueVector FileUtilsLinux::getValueVectorFromFile(const std::string& filename) {
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) return ValueVector();
    PlistObject root;
    if (!parsePlist(getDataFromFile(fullPath), root) || root.kind != PlistObject::Kind::Array)
        return ValueVector();
    Value converted = convertPlistObjectToValue(root);
    return std::move(converted.asValueVector());
}

bool FileUtilsLinux::writeToFile(const ValueMap& dict, const std::string& fullPath) {
    return writeValueMapToFile(dict, fullPath);
}

void FileUtilsLinux::valueMapCompact(ValueMap& valueMap) {
    for (auto it = valueMap.begin(); it != valueMap.end();) {
        Value& value = it->second;
        if (value.getType() == Value::Type::MAP) {
            valueMapCompact(value.asValueMap());
        } else if (value.getType() == Value::Type::VECTOR) {
            valueVectorCompact(value.asValueVector());
        } else if (value.isNull()) {
            // erase returns the entry after the removed one, so the loop must not advance again.
            // Containers that end up empty are kept; only values without a type go.
            it = valueMap.erase(it);
            continue;
        }
        ++it;
    }
}

void FileUtilsLinux::valueVectorCompact(ValueVector& valueVector) {
    for (auto it = valueVector.begin(); it != valueVector.end();) {
        Value& value = *it;
        if (value.getType() == Value::Type::MAP) {
            valueMapCompact(value.asValueMap());
        } else if (value.getType() == Value::Type::VECTOR) {
            valueVectorCompact(value.asValueVector());
        } else if (value.isNull()) {
            it = valueVector.erase(it);
            continue;
        }
        ++it;
    }
}

// The two writers are FileUtils operations whose bodies belong to the platform layer.

bool FileUtils::writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) {
    // Entries with no value are dropped from a copy: the caller's map stays as it was.
    Value compacted{dict};
    // Null entries have to go first, since convertValueToPlistObject would reject the whole map
    // because of one of them.
    valueMapCompact(compacted.asValueMap());
    PlistObject root;
    if (!convertValueToPlistObject(compacted, root)) return false;
    return writeStringToFile(PropertyList::toXml(root), fullPath);
}

bool FileUtils::writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath) {
    PlistObject root;
    // No compacting happens here: a null element at any depth makes the conversion fail, and
    // nothing is written.
    if (!convertValueToPlistObject(Value(vecData), root)) return false;
    return writeStringToFile(PropertyList::toXml(root), fullPath);
}

NS_CC_END
