/*
 * Removes from the login bundle's JSON text the records that nest deeper than JsonReader accepts,
 * so that they don't make the whole bundle unreadable. The scanner tracks strings and bracket
 * depth character by character and collects byte ranges to cut; WithoutUnreadableRecords copies
 * what lies between them, and DropUnreadableRecords writes the result back into the blob.
 */
#include "LoginBundle.h"

#include <algorithm>
#include <vector>

#include "ServerBlob.h"
#include "base/JsonReader.h"
#include "base/Log.h"

namespace {

// The bundle is an object (depth 1) of sections (depth 2) whose entries are the records.
constexpr unsigned kSectionDepth = 2;

// Half-open byte range: from is cut, to is the first byte kept.
struct BundleCut {
    size_t from;
    size_t to;
};

bool IsBundleSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The record's name for the log: the key it starts with, letters, digits, ':' and '_' only.
std::string NameOfEntry(const std::string& text, size_t start) {
    std::string name;
    // An object inside an array section starts with its brace, so it has no key to show.
    if (start >= text.size() || text[start] != '"') return "an unnamed entry";
    for (size_t i = start + 1; i < text.size() && text[i] != '"' && name.size() < 64; ++i) {
        const char c = text[i];
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           c == ':' || c == '_';
        if (plain) name += c;
    }
    return name;
}

// Walks the text once, noting each section entry that nests too deep and the bytes to cut with it
// (its comma included, so the rest stays well formed).
class EntryScanner {
public:
    explicit EntryScanner(const std::string& text) : _text(text) {}

    std::vector<BundleCut> Scan() {
        for (size_t i = 0; i < _text.size(); ++i) Step(i);
        return _cuts;
    }

private:
    void Step(size_t i) {
        const char c = _text[i];
        // Brackets and commas inside a string are text and must not move the depth or end an
        // entry.
        if (_inString) {
            if (_escaped) {
                _escaped = false;
            } else if (c == '\\') {
                _escaped = true;
            } else if (c == '"') {
                _inString = false;
            }
            return;
        }
        if (IsBundleSpace(c)) return;
        const bool closes = c == '}' || c == ']';
        // Opens the entry before its first character is handled, so a bracket that starts it
        // already counts towards its depth.
        if (_depth == kSectionDepth && !_entryOpen && c != ',' && !closes) OpenEntry(i);
        if (c == '"') {
            _inString = true;
        } else if (c == '{' || c == '[') {
            Enter();
        } else if (closes) {
            if (_depth == kSectionDepth && _entryOpen) CloseEntry(i, false);
            // A stray closing bracket must not wrap the unsigned depth around.
            if (_depth > 0) --_depth;
        } else if (c == ',' && _depth == kSectionDepth) {
            if (_entryOpen) CloseEntry(i, true);
            // Set after CloseEntry, which still needs the comma in front of the entry it closes.
            _commaBefore = i;
        }
    }

    void Enter() {
        ++_depth;
        _deepest = std::max(_deepest, _depth);
        // A new section starts with nothing kept, so its first entries have no comma before them
        // to cut.
        if (_depth == kSectionDepth) _keptBefore = false;
    }

    void OpenEntry(size_t i) {
        _entryOpen = true;
        _entryStart = i;
        _deepest = _depth;
    }

    void CloseEntry(size_t end, bool atComma) {
        _entryOpen = false;
        // The depth counts from the bundle's root, so the outer object and the section use two of
        // the allowed levels.
        if (_deepest <= cocos2d::JsonReader::kMaxDepth) {
            _keptBefore = true;
            return;
        }
        cocos2d::log("The login bundle's record %s nests deeper than can be read; it is left out",
                     NameOfEntry(_text, _entryStart).c_str());
        // With an entry kept before it, the cut takes the comma in front: dropping b from
        // "a":1,"b":X,"c":2 leaves "a":1,"c":2. Otherwise it takes the comma behind, if there is
        // one: dropping a leaves "b":X,"c":2.
        if (_keptBefore) {
            _cuts.push_back({_commaBefore, end});
        } else {
            _cuts.push_back({_entryStart, atComma ? end + 1 : end});
        }
    }

    const std::string& _text;
    std::vector<BundleCut> _cuts;
    unsigned _depth = 0;
    unsigned _deepest = 0;
    bool _inString = false;
    bool _escaped = false;
    bool _entryOpen = false;
    bool _keptBefore = false;
    size_t _entryStart = 0;
    size_t _commaBefore = 0;
};

}  // namespace

std::string LoginBundle::WithoutUnreadableRecords(const std::string& text, int& dropped) {
    const std::vector<BundleCut> cuts = EntryScanner(text).Scan();
    dropped = static_cast<int>(cuts.size());
    if (cuts.empty()) return text;
    std::string kept;
    kept.reserve(text.size());
    size_t from = 0;
    // Relies on the cuts being in text order and not overlapping, as the single forward scan
    // yields them.
    for (const BundleCut& cut : cuts) {
        kept.append(text, from, cut.from - from);
        from = cut.to;
    }
    kept.append(text, from, std::string::npos);
    return kept;
}

int LoginBundle::DropUnreadableRecords(ServerBlob& bundle) {
    const std::vector<unsigned char>& data = bundle.GetData();
    int dropped = 0;
    const std::string kept = WithoutUnreadableRecords(std::string(data.begin(), data.end()), dropped);
    // kept is a separate copy, so replacing the blob's data is fine here; with nothing dropped the
    // blob stays untouched.
    if (dropped > 0) bundle.SetData(kept);
    return dropped;
}
