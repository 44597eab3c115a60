// The sources ask for frames, sounds, fonts and texts by name in string literals; each of them must be
// in the bundle the build made. A missing one fails with its name and where it was asked for.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BundleTestSupport.h"
#include "platform/FileUtils.h"

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Literal {
    std::string text;
    std::string where;
};

// The string literals of a file, comments skipped, each with its line. A literal ends at its closing
// quote or at the end of its line; character literals ('"') are not strings. One pass over the text: the
// scan covers every source of the game and the engine, so it is kept to a plain loop.
std::vector<Literal> literalsIn(const fs::path& file, const fs::path& root) {
    const std::string code = readText(file);
    const std::string where = fs::relative(file, root).string() + ":";
    std::vector<Literal> found;
    size_t line = 1;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '\n') {
            ++line;
        } else if (c == '\'') {
            for (++i; i < code.size() && code[i] != '\'' && code[i] != '\n'; ++i)
                if (code[i] == '\\') ++i;
            if (i < code.size() && code[i] == '\n') ++line;
        } else if (c == '"') {
            std::string text;
            size_t j = i + 1;
            for (; j < code.size() && code[j] != '"' && code[j] != '\n'; ++j) {
                if (code[j] == '\\' && j + 1 < code.size() && code[j + 1] != '\n') text += code[j++];
                text += code[j];
            }
            if (j < code.size() && code[j] == '"') found.push_back({text, where + std::to_string(line)});
            if (j < code.size() && code[j] == '\n') ++line;
            i = j;
        } else if (code.compare(i, 2, "//") == 0) {
            while (i + 1 < code.size() && code[i + 1] != '\n') ++i;
        } else if (code.compare(i, 2, "/*") == 0) {
            for (i += 2; i + 1 < code.size() && code.compare(i, 2, "*/") != 0; ++i)
                if (code[i] == '\n') ++line;
            ++i;
        }
    }
    return found;
}

// Read once per folder: every test of the file scans the same sources.
const std::vector<Literal>& literalsUnder(const std::string& folder) {
    static std::map<std::string, std::vector<Literal>> scanned;
    const auto known = scanned.find(folder);
    if (known != scanned.end()) return known->second;
    const fs::path root(CC_SOURCE_DIR);
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<Literal> all;
    for (const fs::path& f : files) {
        std::vector<Literal> some = literalsIn(f, root);
        all.insert(all.end(), some.begin(), some.end());
    }
    return scanned[folder] = std::move(all);
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A literal that names a bundle file rather than a pattern, a path of the writable folder or a suffix.
bool namesAFile(const std::string& s, const std::string& extension) {
    return endsWith(s, extension) && s[0] != '.' && s[0] != '/' && s.find_first_of("%{ ") == std::string::npos;
}

std::set<std::string> skipped() {
    std::set<std::string> names;
    std::istringstream in(readText(fs::path(CC_SOURCE_DIR) / "tests/game/bundle/not_bundle_names.txt"));
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') names.insert(line);
    return names;
}

// Every frame name in the bundle's sheets, and every picture at its root.
std::set<std::string> bundleFrames() {
    std::set<std::string> names;
    const fs::path root(bundletest::bundleRoot());
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() == ".plist") {
            const cocos2d::ValueMap sheet = cocos2d::FileUtils::getInstance()->getValueMapFromFile(entry.path().string());
            const auto frames = sheet.find("frames");
            if (frames == sheet.end()) continue;
            for (const auto& frame : frames->second.asValueMap()) names.insert(frame.first);
        } else if (entry.path().extension() == ".png" && fs::equivalent(entry.path().parent_path(), root)) {
            names.insert(entry.path().filename().string());
        }
    }
    return names;
}

// The dotted keys of a strings file: a small reader of JSON objects, strings and plain values, enough
// for the table's form (the game's own reader is tested elsewhere). Returns false on text it cannot read.
class KeyReader {
public:
    explicit KeyReader(const std::string& text) : _s(text) {}
    bool read(std::set<std::string>& keys) { return object("", keys) && (blanks(), _i == _s.size()); }

private:
    void blanks() {
        while (_i < _s.size() && std::isspace(static_cast<unsigned char>(_s[_i]))) ++_i;
    }
    bool string(std::string& out) {
        if (_s[_i] != '"') return false;
        for (++_i; _i < _s.size() && _s[_i] != '"'; ++_i) {
            if (_s[_i] == '\\') ++_i;
            out += _s[_i];
        }
        return _i++ < _s.size();
    }
    bool value(const std::string& key, std::set<std::string>& keys) {
        blanks();
        if (_i >= _s.size()) return false;
        if (_s[_i] == '{') return object(key, keys);
        std::string ignored;
        if (_s[_i] == '"') return string(ignored);
        while (_i < _s.size() && _s[_i] != ',' && _s[_i] != '}') ++_i;
        return true;
    }
    bool object(const std::string& prefix, std::set<std::string>& keys) {
        blanks();
        if (_i >= _s.size() || _s[_i++] != '{') return false;
        for (blanks(); _i < _s.size() && _s[_i] != '}';) {
            std::string name;
            if (!string(name)) return false;
            blanks();
            if (_i >= _s.size() || _s[_i++] != ':') return false;
            const std::string key = prefix.empty() ? name : prefix + "." + name;
            keys.insert(key);
            if (!value(key, keys)) return false;
            blanks();
            if (_i < _s.size() && _s[_i] == ',') ++_i, blanks();
        }
        return _i++ < _s.size();
    }

    const std::string& _s;
    size_t _i = 0;
};

std::set<std::string> textKeys() {
    const std::string text = readText(bundletest::bundleRoot() + "translation/en_US/strings.json");
    std::set<std::string> keys;
    if (!KeyReader(text).read(keys)) keys.clear();
    return keys;
}

// Dotted lower-case words ("menu.play_again"): a first word that starts with a letter, then one or
// more ".word" parts, none empty.
bool looksLikeTextKey(const std::string& s) {
    static const std::set<std::string> fileEndings = {"png", "wav", "caf", "plist", "json", "gz", "db", "db3", "ttf",
                                                      "otf", "fnt", "csv", "bin", "txt", "tif", "jpg", "xml", "html",
                                                      "com", "net", "org", "zip", "so", "h"};
    const auto wordChar = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; };
    if (s.empty() || s[0] < 'a' || s[0] > 'z' || s.find('.') == std::string::npos) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '.') {
            if (i + 1 == s.size() || s[i + 1] == '.') return false;
        } else if (!wordChar(s[i])) {
            return false;
        }
    }
    return fileEndings.count(s.substr(s.rfind('.') + 1)) == 0;
}

std::vector<std::string> missing(const std::vector<Literal>& literals, const std::function<bool(const std::string&)>& asks,
                                 const std::function<bool(const std::string&)>& present) {
    const std::set<std::string> skip = skipped();
    std::vector<std::string> faults;
    for (const Literal& l : literals) {
        if (skip.count(l.text) || !asks(l.text) || present(l.text)) continue;
        faults.push_back("\"" + l.text + "\" (" + l.where + ")");
    }
    return faults;
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += "\n  " + item;
    return out;
}

std::vector<Literal> gameAndEngineLiterals() {
    std::vector<Literal> all = literalsUnder("Classes");
    const std::vector<Literal>& engine = literalsUnder("cocos2d/cocos");
    all.insert(all.end(), engine.begin(), engine.end());
    return all;
}

TEST(BundleSourceScanTest, EveryFrameNamedInTheSourcesIsInTheBundle) {
    const std::set<std::string> frames = bundleFrames();
    ASSERT_FALSE(frames.empty()) << "no sheets under " << bundletest::bundleRoot();
    const auto faults = missing(
        gameAndEngineLiterals(), [](const std::string& s) { return namesAFile(s, ".png"); },
        [&](const std::string& s) { return frames.count(s) != 0; });
    EXPECT_TRUE(faults.empty()) << "frames not in the bundle:" << joined(faults);
}

TEST(BundleSourceScanTest, EverySoundAndFontNamedInTheSourcesIsInTheBundle) {
    const fs::path root(bundletest::bundleRoot());
    const auto faults = missing(
        gameAndEngineLiterals(),
        [](const std::string& s) { return namesAFile(s, ".wav") || namesAFile(s, ".caf") || namesAFile(s, ".ttf"); },
        [&](const std::string& s) {
            const fs::path name = fs::path(s).filename();
            return fs::exists(root / (endsWith(s, ".ttf") ? "fonts" : "audio") / name);
        });
    EXPECT_TRUE(faults.empty()) << "sounds or fonts not in the bundle:" << joined(faults);
}

// Property lists are named alone ("smokeeffect.plist") or after the size folder the code picks
// ("UI.plist"); either way the bundle has them.
TEST(BundleSourceScanTest, EveryPropertyListNamedInTheSourcesIsInTheBundle) {
    const fs::path root(bundletest::bundleRoot());
    const auto faults = missing(
        gameAndEngineLiterals(), [](const std::string& s) { return namesAFile(s, ".plist"); },
        [&](const std::string& s) {
            return fs::exists(root / s) || fs::exists(root / "SpriteSheets/768x1024" / s);
        });
    EXPECT_TRUE(faults.empty()) << "property lists not in the bundle:" << joined(faults);
}

TEST(BundleSourceScanTest, EveryTextKeyOfTheGameIsInTheEnglishTable) {
    const std::set<std::string> keys = textKeys();
    ASSERT_FALSE(keys.empty()) << "translation/en_US/strings.json is missing or not a JSON object";
    const auto faults = missing(literalsUnder("Classes"), looksLikeTextKey,
                                [&](const std::string& s) { return keys.count(s) != 0; });
    EXPECT_TRUE(faults.empty()) << "text keys not in translation/en_US/strings.json:" << joined(faults);
}

// An account update the server refuses shows "errors.update_account." and the error's name.
TEST(BundleSourceScanTest, EveryAccountUpdateErrorTheServerNamesHasItsDialogTexts) {
    const std::set<std::string> keys = textKeys();
    for (const char* name : {"validation_email_format", "validation_email_unique", "validation_password_format",
                             "validation_username_format", "validation_username_unique", "invalid_password",
                             "invalid_email"}) {
        for (const char* part : {"title", "message", "button"}) {
            const std::string key = std::string("errors.update_account.") + name + "." + part;
            EXPECT_EQ(keys.count(key), 1u) << key;
        }
    }
}

TEST(BundleSourceScanTest, EveryManifestSoundAndFontIsInTheBundle) {
    const fs::path root(bundletest::bundleRoot());
    for (const assetgen::SoundSpec& sound : bundletest::manifest().sounds)
        EXPECT_TRUE(fs::exists(root / "audio" / sound.name)) << sound.name;
    for (const assetgen::FontSpec& font : bundletest::manifest().fonts)
        EXPECT_TRUE(fs::exists(root / "fonts" / font.bundleName)) << font.bundleName;
    for (const assetgen::LicenceSpec& licence : bundletest::manifest().licences)
        EXPECT_GT(fs::file_size(root / "fonts/licences" / licence.fileName), 0u) << licence.fileName;
}

}  // namespace
