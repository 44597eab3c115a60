/*
 * Reads property lists in their XML and binary forms into a tree of PlistObject, and writes such a
 * tree back as XML. PropertyList::parse looks at the first bytes and hands the buffer to one
 * reader, which walks it recursively, fills the caller's root in place and keeps the first error
 * with its offset. A failure at any depth returns false up to parse, which then clears the tree.
 * Both readers store a dictionary as two parallel vectors, keys[i] naming array[i], and the writer
 * relies on that pairing. Both also stop at PropertyList::MAX_DEPTH, because nested containers use
 * up call stack.
 */
#include "platform/linux/PropertyList.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

NS_CC_BEGIN

namespace {

// Appends one code point as one to four bytes: U+00E9 gives C3 A9, U+20AC gives E2 82 AC and
// U+1F600 gives F0 9F 98 80. Nothing is checked here, so callers must keep out surrogates and
// values above 0x10FFFF.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string trim(const std::string& s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && isSpace(s[b])) ++b;
    while (e > b && isSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Parses the sign by hand and the digits as an unsigned 64-bit magnitude, so that the whole signed
// and the whole unsigned range fit. "-0x10" becomes magnitude 16 and then -16. The kind may
// already be set when this returns false, so the object must not be used after a failure.
bool parseInteger(const std::string& text, PlistObject& out) {
    const std::string t = trim(text);
    if (t.empty()) return false;
    const char* first = t.data();
    const char* last = t.data() + t.size();
    const bool negative = *first == '-';
    if (*first == '+' || negative) ++first;
    int base = 10;
    // The length test asks for at least one digit after the prefix. A bare "0x" is read as
    // decimal, stops at the x and is refused by the end check.
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        first += 2;
        base = 16;
    }
    uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(first, last, magnitude, base);
    if (ec != std::errc() || end != last) return false;
    out.kind = PlistObject::Kind::Integer;
    if (negative) {
        // The magnitude may be one above the signed maximum, since -9223372036854775808 is a valid
        // value. Subtracting from zero in unsigned arithmetic reaches it without signed overflow.
        if (magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1) return false;
        out.integer = static_cast<int64_t>(0 - magnitude);
        return true;
    }
    // A value above the signed maximum keeps its bit pattern and sets the flag:
    // 18446744073709551615 is stored as -1 with integerIsUnsigned true, and writeObject casts it
    // back.
    out.integer = static_cast<int64_t>(magnitude);
    out.integerIsUnsigned = magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    return true;
}

bool parseReal(const std::string& text, double& out) {
    std::string t = trim(text);
    std::string lower;
    // Only ASCII letters are lowered, so the spellings of nan and infinity are matched in any case
    // and under any locale.
    for (char c : t) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "nan") {
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (lower == "inf" || lower == "+inf" || lower == "infinity" || lower == "+infinity") {
        out = std::numeric_limits<double>::infinity();
        return true;
    }
    if (lower == "-inf" || lower == "-infinity") {
        out = -std::numeric_limits<double>::infinity();
        return true;
    }
    const char* first = t.data();
    const char* last = t.data() + t.size();
    // from_chars does not accept a leading plus sign, so it is stepped over here.
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, out);
    // The whole text must be consumed; "1.5x" stops at the x and fails, as does a number outside
    // the range of double.
    return first != last && ec == std::errc() && end == last;
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Collects six bits per character and emits a byte whenever eight are there. "TWE=" gives the
// values 19, 22 and 4, which is 18 bits: the bytes "Ma" come out and the two bits left over are
// dropped. White space may stand anywhere, but a further digit after an equals sign is an error.
bool decodeBase64(const std::string& text, std::string& out) {
    uint32_t accumulator = 0;
    int bits = 0;
    bool padding = false;
    for (char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        const int v = base64Value(c);
        if (v < 0 || padding) return false;
        // Old bits may run off the top of the accumulator; they belong to bytes already emitted,
        // as fewer than eight bits are ever pending between characters.
        accumulator = (accumulator << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((accumulator >> bits) & 0xFF);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// XML form

class XmlReader {
public:
    // The reader keeps pointers into the caller's buffer and copies nothing up front, so the
    // buffer must outlive it. It needs no terminating zero: reads are checked against _end.
    XmlReader(const char* data, size_t size) : _begin(data), _p(data), _end(data + size) {}

    bool parseDocument(PlistObject& root) {
        if (!skipMisc()) return false;
        Tag tag;
        if (!readTag(tag)) return false;
        // The plist wrapper is optional: a document may also have a bare value such as a dict as
        // its root.
        if (tag.name == "plist") {
            if (tag.closing || tag.selfClosing) return fail("empty plist element");
            if (!skipMisc() || !readTag(tag)) return false;
            if (!parseElement(tag, root)) return false;
            // The wrapper holds exactly one value, so a second element here is reported as a
            // missing closing tag.
            if (!skipMisc() || !readTag(tag)) return false;
            if (!tag.closing || tag.name != "plist") return fail("expected </plist>");
        } else if (!parseElement(tag, root)) {
            return false;
        }
        return skipMisc() && (_p == _end || fail("unexpected content after the root element"));
    }

    const std::string& error() const { return _error; }

private:
    struct Tag {
        std::string name;
        bool closing = false;
        bool selfClosing = false;
    };

    bool fail(const std::string& what) {
        // The first message is kept because it names the actual cause; callers further out may
        // call fail again while the error travels up.
        if (_error.empty()) _error = what + " at offset " + std::to_string(_p - _begin);
        return false;
    }

    bool startsWith(const char* s) const {
        const size_t n = strlen(s);
        return static_cast<size_t>(_end - _p) >= n && memcmp(_p, s, n) == 0;
    }

    bool skipPast(const char* terminator, const char* what) {
        const size_t n = strlen(terminator);
        const char* found = std::search(_p, _end, terminator, terminator + n);
        if (found == _end) return fail(std::string("unterminated ") + what);
        _p = found + n;
        return true;
    }

    // A document type declaration may hold an internal subset in brackets; entities it declares
    // are never expanded.
    bool skipDoctype() {
        // A '>' ends the declaration only outside quotes and brackets. In <!DOCTYPE plist
        // [<!ENTITY a "b">]> the first '>' is passed over with brackets at 1, and the last one
        // ends the scan with brackets back at 0.
        int brackets = 0;
        char quote = 0;
        for (; _p < _end; ++_p) {
            const char c = *_p;
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                ++_p;
                return true;
            }
        }
        return fail("unterminated document type declaration");
    }

    // White space, comments, processing instructions and the document type declaration.
    bool skipMisc() {
        for (;;) {
            while (_p < _end && isSpace(*_p)) ++_p;
            if (startsWith("<!--")) {
                if (!skipPast("-->", "comment")) return false;
            } else if (startsWith("<?")) {
                if (!skipPast("?>", "processing instruction")) return false;
            } else if (startsWith("<!DOCTYPE")) {
                if (!skipDoctype()) return false;
            } else {
                return true;
            }
        }
    }

    static bool isNameChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == ':' || c == '.';
    }

    // Reads one start, end or self-closing tag and leaves the position just after its '>'. The
    // caller must have skipped white space and comments first, because anything but '<' at the
    // current position is an error.
    bool readTag(Tag& tag) {
        tag = Tag{};
        if (_p >= _end || *_p != '<') return fail("expected a tag");
        ++_p;
        if (_p < _end && *_p == '/') {
            tag.closing = true;
            ++_p;
        }
        const char* nameStart = _p;
        while (_p < _end && isNameChar(*_p)) ++_p;
        tag.name.assign(nameStart, _p);
        if (tag.name.empty()) return fail("expected a tag name");
        // Attributes are not used by any element of a property list; skip them, quotes respected.
        char quote = 0;
        for (; _p < _end; ++_p) {
            const char c = *_p;
            if (quote) {
                if (c == quote) quote = 0;
                continue;
            }
            if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                // The slash counts only directly before the '>', which covers both <true/> and
                // <true />. A slash at the end of a quoted attribute value is followed by its
                // quote and so does not match.
                tag.selfClosing = _p > nameStart && _p[-1] == '/';
                ++_p;
                if (tag.closing && tag.selfClosing) return fail("malformed closing tag");
                return true;
            } else if (c == '<') {
                // A new tag opening outside quotes means this one was never finished, so the scan
                // stops here and does not swallow the next element.
                break;
            }
        }
        return fail("unterminated tag <" + tag.name + ">");
    }

    bool readEntity(std::string& out) {
        // The search covers at most 12 characters, counting the ampersand and the semicolon, so a
        // stray ampersand fails at once and does not scan the rest of the document. The longest
        // plain reference, such as &#x10FFFF;, takes 10.
        const char* semicolon = std::find(_p, std::min(_end, _p + 12), ';');
        if (semicolon == std::min(_end, _p + 12)) return fail("unterminated entity reference");
        const std::string name(_p + 1, semicolon);
        if (name == "lt") {
            out += '<';
        } else if (name == "gt") {
            out += '>';
        } else if (name == "amp") {
            out += '&';
        } else if (name == "quot") {
            out += '"';
        } else if (name == "apos") {
            out += '\'';
        } else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const char* first = name.data() + (hex ? 2 : 1);
            const char* last = name.data() + name.size();
            uint32_t cp = 0;
            const auto [end, ec] = std::from_chars(first, last, cp, hex ? 16 : 10);
            // Zero, surrogates and values above 0x10FFFF are refused because appendUtf8 would
            // encode them without complaint. The end check rejects trailing letters, as in &#12z;.
            if (ec != std::errc() || end != last || first == last || cp == 0 || cp > 0x10FFFF ||
                (cp >= 0xD800 && cp <= 0xDFFF)) {
                return fail("bad character reference &" + name + ";");
            }
            appendUtf8(out, cp);
        } else {
            return fail("unknown entity &" + name + ";");
        }
        _p = semicolon + 1;
        return true;
    }

    // Character data up to the next tag, entities decoded, CDATA sections kept, comments dropped.
    bool readText(std::string& out) {
        // Returns with the position on the '<' of the next tag and does not consume it. Decoded
        // entities go straight to the output, so an &lt; in the text is never taken for markup.
        while (_p < _end) {
            if (*_p == '&') {
                if (!readEntity(out)) return false;
            } else if (startsWith("<![CDATA[")) {
                _p += 9;
                const char* start = _p;
                if (!skipPast("]]>", "CDATA section")) return false;
                // skipPast has moved beyond the terminator, so its three characters are taken off
                // again. The section's content is copied as it is, with no entity decoding.
                out.append(start, _p - 3);
            } else if (startsWith("<!--")) {
                if (!skipPast("-->", "comment")) return false;
            } else if (*_p == '<') {
                return true;
            } else {
                out += *_p++;
            }
        }
        return fail("unexpected end of document");
    }

    bool expectClosing(const std::string& name) {
        Tag tag;
        if (!readTag(tag)) return false;
        if (!tag.closing || tag.name != name) return fail("expected </" + name + ">");
        return true;
    }

    // The text content of a leaf element whose start tag was just read.
    bool readLeafText(const Tag& tag, std::string& text) {
        if (tag.selfClosing) return true;
        // readText stops at the first tag of any kind, so an element nested inside a leaf fails in
        // expectClosing.
        return readText(text) && expectClosing(tag.name);
    }

    // Fills out from the element whose start tag the caller has already read, and consumes
    // everything up to and including its closing tag. A closing tag in place of a value is an
    // error; this is how a dict whose last key has no value is caught.
    bool parseElement(const Tag& tag, PlistObject& out) {
        if (tag.closing) return fail("unexpected </" + tag.name + ">");
        if (tag.name == "dict") return parseDict(tag, out);
        if (tag.name == "array") return parseArray(tag, out);
        if (tag.name == "true" || tag.name == "false") {
            out.kind = PlistObject::Kind::Boolean;
            out.boolean = tag.name == "true";
            if (tag.selfClosing) return true;
            std::string ignored;
            return readText(ignored) && expectClosing(tag.name);
        }
        std::string text;
        // Remembered because the closing tag is consumed before the text is converted; failAt goes
        // back here so that the error points at the bad value and not behind it.
        const size_t start = static_cast<size_t>(_p - _begin);
        if (!readLeafText(tag, text)) return false;
        if (tag.name == "string") {
            out.kind = PlistObject::Kind::String;
            out.text = std::move(text);
        } else if (tag.name == "integer") {
            if (!parseInteger(text, out)) return failAt(start, "bad integer \"" + trim(text) + "\"");
        } else if (tag.name == "real") {
            out.kind = PlistObject::Kind::Real;
            if (!parseReal(text, out.real)) return failAt(start, "bad real \"" + trim(text) + "\"");
        } else if (tag.name == "date") {
            out.kind = PlistObject::Kind::Date;
            // The date is kept as trimmed text; its format is not checked.
            out.text = trim(text);
        } else if (tag.name == "data") {
            out.kind = PlistObject::Kind::Data;
            if (!decodeBase64(text, out.text)) return failAt(start, "bad base64 data");
        } else {
            return failAt(start, "unknown element <" + tag.name + ">");
        }
        return true;
    }

    bool failAt(size_t offset, const std::string& what) {
        _p = _begin + offset;
        return fail(what);
    }

    bool enter() {
        // Counts the containers now open, apart from self-closing ones, which do not recurse. The
        // error paths leave the count raised, which does no harm because a failed parse is not
        // resumed.
        if (++_depth > PropertyList::MAX_DEPTH) return fail("containers nested too deeply");
        return true;
    }

    bool parseArray(const Tag& tag, PlistObject& out) {
        out.kind = PlistObject::Kind::Array;
        if (tag.selfClosing) return true;
        if (!enter()) return false;
        for (;;) {
            if (!skipMisc()) return false;
            Tag child;
            if (!readTag(child)) return false;
            if (child.closing && child.name == "array") break;
            // The element is created in place and parsed through a reference. That reference stays
            // valid, since the recursion adds only to the child's own vectors and not to this one.
            out.array.emplace_back();
            if (!parseElement(child, out.array.back())) return false;
        }
        --_depth;
        return true;
    }

    bool parseDict(const Tag& tag, PlistObject& out) {
        out.kind = PlistObject::Kind::Dictionary;
        if (tag.selfClosing) return true;
        if (!enter()) return false;
        for (;;) {
            if (!skipMisc()) return false;
            Tag keyTag;
            if (!readTag(keyTag)) return false;
            if (keyTag.closing && keyTag.name == "dict") break;
            if (keyTag.closing || keyTag.name != "key") return fail("expected <key> in <dict>");
            std::string key;
            if (!readLeafText(keyTag, key)) return false;
            if (!skipMisc()) return false;
            Tag valueTag;
            if (!readTag(valueTag)) return false;
            PlistObject value;
            if (!parseElement(valueTag, value)) return false;
            // Both vectors grow together, and only after the value has been parsed, so they keep
            // equal lengths. Repeated keys are not merged; each pair stays in document order.
            out.keys.push_back(std::move(key));
            out.array.push_back(std::move(value));
        }
        --_depth;
        return true;
    }

    const char* _begin;
    const char* _p;
    const char* _end;
    int _depth = 0;
    std::string _error;
};

// ---------------------------------------------------------------------------------------------
// Binary form: header "bplist00", objects, an offset table and a 32-byte trailer.

class BinaryReader {
public:
    BinaryReader(const unsigned char* data, size_t size) : _data(data), _size(size) {
        // Shared references let a small file describe a huge tree; what may be built is bounded by
        // the file's size.
        _budget = static_cast<uint64_t>(size) * 256 + (16u << 20);
    }

    // Reads the layout from the last 32 bytes and checks it before following any reference. Later
    // code relies on these checks: both sizes lie in 1 to 8, the top index is in range and the
    // whole offset table ends before the trailer.
    bool parseDocument(PlistObject& root) {
        if (_size < 8 + 32) return fail("file too short for a binary property list", 0);
        const unsigned char* trailer = _data + _size - 32;
        _offsetSize = trailer[6];
        _refSize = trailer[7];
        _objectCount = readBE(trailer + 8, 8);
        const uint64_t top = readBE(trailer + 16, 8);
        _offsetTable = readBE(trailer + 24, 8);
        // The trailer is not part of the object area, so object reads are checked against this
        // limit and not against the file size.
        _limit = _size - 32;
        const size_t trailerAt = _size - 32;
        if (_offsetSize < 1 || _offsetSize > 8) return fail("bad offset size in the trailer", trailerAt + 6);
        if (_refSize < 1 || _refSize > 8)
            return fail("bad object reference size in the trailer", trailerAt + 7);
        if (_objectCount == 0 || top >= _objectCount)
            return fail("bad object count or top object", trailerAt + 8);
        // Dividing avoids the overflow that multiplying the count by the entry size could cause.
        // With the table at 100, a limit of 120 and two-byte entries, at most 10 objects are
        // accepted.
        if (_offsetTable < 8 || _offsetTable > _limit ||
            _objectCount > (_limit - _offsetTable) / _offsetSize) {
            return fail("offset table outside the file", trailerAt + 24);
        }
        return parseObject(top, trailerAt + 16, root, 0);
    }

    const std::string& error() const { return _error; }

private:
    bool fail(const std::string& what, uint64_t offset) {
        if (_error.empty()) _error = what + " at offset " + std::to_string(offset);
        return false;
    }

    // Reads n bytes, most significant first, with no bounds check of its own; callers must have
    // checked the range, and n is at most 8.
    uint64_t readBE(const unsigned char* p, unsigned n) const {
        uint64_t v = 0;
        for (unsigned i = 0; i < n; ++i) v = (v << 8) | p[i];
        return v;
    }

    // Takes an amount off the shared budget before the matching memory is filled. An object
    // referenced several times is charged each time, because each reference builds its own copy.
    bool charge(uint64_t amount, uint64_t offset) {
        if (amount > _budget) return fail("property list expands beyond its size limit", offset);
        _budget -= amount;
        return true;
    }

    // from: where the reference was read, for the message.
    bool objectOffset(uint64_t ref, uint64_t from, uint64_t& offset) {
        if (ref >= _objectCount)
            return fail("object reference " + std::to_string(ref) + " out of range", from);
        // The table entry can be read without a further check, since ref is below _objectCount and
        // the whole table was checked in parseDocument. Entry 3 with two-byte offsets lies 6 bytes
        // into the table.
        offset = readBE(_data + _offsetTable + ref * _offsetSize, _offsetSize);
        if (offset < 8 || offset >= _limit)
            return fail("object offset outside the file", _offsetTable + ref * _offsetSize);
        return true;
    }

    // The element count of a marker: its low nibble, or, when that is 15, an integer object after it.
    bool readCount(uint64_t offset, unsigned low, uint64_t& count, uint64_t& start) {
        // On return, start is the first byte of the content. Marker 0xAF followed by 0x10 0x14 has
        // the low nibble 15, so the count comes from a one-byte integer: count is 20 and the
        // content begins three bytes after the marker.
        start = offset + 1;
        if (low != 0xF) {
            count = low;
            return true;
        }
        if (start >= _limit) return fail("truncated count", start);
        const unsigned marker = _data[start];
        const unsigned width = 1u << (marker & 0xF);
        if ((marker >> 4) != 1 || width > 8) return fail("bad count marker", start);
        // The subtraction cannot wrap, because start is already known to be below the limit.
        if (_limit - start - 1 < width) return fail("truncated count", start);
        count = readBE(_data + start + 1, width);
        start += 1 + width;
        return true;
    }

    bool need(uint64_t start, uint64_t count, uint64_t unit, const char* what) {
        // Checks that count items of unit bytes fit between start and the limit. The start test
        // comes first so that the subtraction cannot wrap, and the division replaces a product
        // that could: 2^63 items of 2 bytes would multiply to 0.
        if (start > _limit || (unit != 0 && count > (_limit - start) / unit)) {
            return fail(std::string("truncated ") + what, start);
        }
        return true;
    }

    // Resolves a reference and dispatches on the high nibble of the marker byte; the low nibble
    // carries a size or count. The depth limit in the container cases also ends cycles, such as an
    // array that holds a reference to itself.
    bool parseObject(uint64_t ref, uint64_t from, PlistObject& out, int depth) {
        uint64_t offset = 0;
        if (!objectOffset(ref, from, offset)) return false;
        if (!charge(sizeof(PlistObject), offset)) return false;
        const unsigned marker = _data[offset];
        const unsigned high = marker >> 4;
        const unsigned low = marker & 0xF;
        switch (high) {
            case 0x0:
                if (marker == 0x08 || marker == 0x09) {
                    out.kind = PlistObject::Kind::Boolean;
                    out.boolean = marker == 0x09;
                    return true;
                }
                if (marker == 0x00 || marker == 0x0F) {
                    // These markers carry no value that the tree represents; the object still
                    // exists, so array positions and key pairs are kept.
                    out.kind = PlistObject::Kind::Other;
                    return true;
                }
                return fail("unknown object marker", offset);
            case 0x1:
                return parseInteger(offset, low, out);
            case 0x2:
                return parseReal(offset, low, out);
            case 0x3:
                // When the bytes are cut short, need has already recorded its own message, and the
                // general one given here is ignored.
                if (marker != 0x33 || !need(offset + 1, 8, 1, "date")) return fail("bad date", offset);
                out.kind = PlistObject::Kind::Date;
                out.real = bitsToDouble(readBE(_data + offset + 1, 8));
                return true;
            case 0x4:
                return parseBytes(offset, low, out, PlistObject::Kind::Data);
            case 0x5:
                return parseBytes(offset, low, out, PlistObject::Kind::String);
            case 0x6:
                return parseUtf16(offset, low, out);
            case 0x8:
                // The low nibble is one less than the number of bytes. The bytes are checked for
                // presence, but their value is not kept.
                if (!need(offset + 1, low + 1, 1, "uid")) return false;
                out.kind = PlistObject::Kind::Other;
                return true;
            case 0xA:
                return parseArray(offset, low, out, depth);
            case 0xD:
                return parseDict(offset, low, out, depth);
            default:
                return fail("unknown object marker", offset);
        }
    }

    static double bitsToDouble(uint64_t bits) {
        double d;
        // Copying the bytes reinterprets the bit pattern without breaking the aliasing rules,
        // which a pointer cast would do.
        memcpy(&d, &bits, sizeof d);
        return d;
    }

    // Takes the width from the low nibble as a power of two: 0 is 1 byte, 3 is 8 bytes and 4 is
    // 16. Inside this class the name hides the free parseInteger, which works on text; the same
    // goes for parseReal.
    bool parseInteger(uint64_t offset, unsigned low, PlistObject& out) {
        if (low > 4) return fail("bad integer width", offset);
        const unsigned width = 1u << low;
        if (!need(offset + 1, width, 1, "integer")) return false;
        out.kind = PlistObject::Kind::Integer;
        if (width == 16) {
            // Values above the signed 64-bit range are stored in 16 bytes; the top half must be empty.
            if (readBE(_data + offset + 1, 8) != 0) return fail("integer wider than 64 bits", offset);
            const uint64_t v = readBE(_data + offset + 9, 8);
            out.integer = static_cast<int64_t>(v);
            out.integerIsUnsigned = v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
            return true;
        }
        // Widths below 8 bytes are unsigned; 8 bytes are two's complement.
        out.integer = static_cast<int64_t>(readBE(_data + offset + 1, width));
        return true;
    }

    bool parseReal(uint64_t offset, unsigned low, PlistObject& out) {
        if (low != 2 && low != 3) return fail("bad real width", offset);
        const unsigned width = 1u << low;
        if (!need(offset + 1, width, 1, "real")) return false;
        out.kind = PlistObject::Kind::Real;
        if (width == 8) {
            out.real = bitsToDouble(readBE(_data + offset + 1, 8));
        } else {
            const uint32_t bits = static_cast<uint32_t>(readBE(_data + offset + 1, 4));
            float f;
            memcpy(&f, &bits, sizeof f);
            // A four-byte real is widened to double, which is exact.
            out.real = f;
        }
        return true;
    }

    bool parseBytes(uint64_t offset, unsigned low, PlistObject& out, PlistObject::Kind kind) {
        uint64_t count = 0, start = 0;
        if (!readCount(offset, low, count, start)) return false;
        if (!need(start, count, 1, kind == PlistObject::Kind::Data ? "data" : "string")) return false;
        // Charges the worst case for text, since a byte of 0x80 or more becomes two bytes of
        // UTF-8. The product cannot overflow, because need has just bounded the count by the file
        // size.
        if (!charge(count * 2, offset)) return false;
        out.kind = kind;
        const auto* first = reinterpret_cast<const char*>(_data + start);
        if (kind == PlistObject::Kind::Data) {
            out.text.assign(first, count);
            return true;
        }
        // Single-byte strings are meant to be ASCII; other bytes are read as Latin-1.
        out.text.reserve(count);
        // The cast to unsigned char matters where char is signed: byte 0xE9 would otherwise turn
        // into a huge code point and not U+00E9.
        for (uint64_t i = 0; i < count; ++i) appendUtf8(out.text, static_cast<unsigned char>(first[i]));
        return true;
    }

    bool parseUtf16(uint64_t offset, unsigned low, PlistObject& out) {
        uint64_t count = 0, start = 0;
        if (!readCount(offset, low, count, start)) return false;
        if (!need(start, count, 2, "string")) return false;
        // Three bytes per unit is the worst case: a single unit needs at most three bytes of
        // UTF-8, and a surrogate pair needs four for its two units.
        if (!charge(count * 3, offset)) return false;
        out.kind = PlistObject::Kind::String;
        const unsigned char* p = _data + start;
        for (uint64_t i = 0; i < count; ++i) {
            uint32_t unit = static_cast<uint32_t>(readBE(p + 2 * i, 2));
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
                const uint32_t next = static_cast<uint32_t>(readBE(p + 2 * (i + 1), 2));
                if (next >= 0xDC00 && next <= 0xDFFF) {
                    // Joins the low ten bits of each half. D83D and DE00 give 0x3D and 0x200,
                    // which combine to 0xF600, and adding 0x10000 gives U+1F600. The extra
                    // increment then skips the second half.
                    appendUtf8(out.text, 0x10000 + (((unit & 0x3FF) << 10) | (next & 0x3FF)));
                    ++i;
                    continue;
                }
            }
            if (unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;  // unpaired surrogate
            appendUtf8(out.text, unit);
        }
        return true;
    }

    bool parseArray(uint64_t offset, unsigned low, PlistObject& out, int depth) {
        // The root is at depth 0, so at most MAX_DEPTH containers can be nested. Unlike in the XML
        // reader, an empty container counts too.
        if (depth >= PropertyList::MAX_DEPTH) return fail("containers nested too deeply", offset);
        uint64_t count = 0, start = 0;
        if (!readCount(offset, low, count, start)) return false;
        if (!need(start, count, _refSize, "array")) return false;
        out.kind = PlistObject::Kind::Array;
        // Sized only after need has shown that all the references lie in the file, so a forged
        // count cannot ask for more elements than there are bytes.
        out.array.resize(count);
        for (uint64_t i = 0; i < count; ++i) {
            const uint64_t at = start + i * _refSize;
            if (!parseObject(readBE(_data + at, _refSize), at, out.array[i], depth + 1)) return false;
        }
        return true;
    }

    bool parseDict(uint64_t offset, unsigned low, PlistObject& out, int depth) {
        if (depth >= PropertyList::MAX_DEPTH) return fail("containers nested too deeply", offset);
        uint64_t count = 0, start = 0;
        if (!readCount(offset, low, count, start)) return false;
        // Guards the doubling in the next condition, which would wrap for a count above half the
        // 64-bit range and let the range check pass.
        if (count > std::numeric_limits<uint64_t>::max() / 2 ||
            !need(start, count * 2, _refSize, "dictionary")) {
            return fail("truncated dictionary", offset);
        }
        out.kind = PlistObject::Kind::Dictionary;
        out.keys.resize(count);
        out.array.resize(count);
        for (uint64_t i = 0; i < count; ++i) {
            const uint64_t keyAt = start + i * _refSize;
            // All key references come first, then all value references. With 3 entries and
            // one-byte references, the keys are at start to start + 2 and the values at start + 3
            // to start + 5.
            const uint64_t valueAt = start + (count + i) * _refSize;
            PlistObject key;
            if (!parseObject(readBE(_data + keyAt, _refSize), keyAt, key, depth + 1)) return false;
            // The key was parsed like any other object, so its kind has to be checked before its
            // text is used.
            if (key.kind != PlistObject::Kind::String) return fail("dictionary key is not a string", offset);
            out.keys[i] = std::move(key.text);
            if (!parseObject(readBE(_data + valueAt, _refSize), valueAt, out.array[i], depth + 1))
                return false;
        }
        return true;
    }

    const unsigned char* _data;
    size_t _size;
    uint64_t _budget = 0;
    unsigned _offsetSize = 0;
    unsigned _refSize = 0;
    uint64_t _objectCount = 0;
    uint64_t _offsetTable = 0;
    uint64_t _limit = 0;
    std::string _error;
};

// ---------------------------------------------------------------------------------------------
// Writing

void appendEscaped(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
                break;
        }
    }
}

std::string formatReal(double value) {
    // These spellings are among those that the free parseReal accepts, so special values survive
    // being written and read again.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "+infinity" : "-infinity";
    char buffer[64];
    // to_chars without a precision gives the shortest text that reads back as the same double, and
    // it ignores the locale. It writes no terminating zero, so the string is built up to the
    // returned end pointer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string encodeBase64(const std::string& bytes) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Handles whole groups of three bytes as four characters. The casts to unsigned char keep
    // bytes of 0x80 and above from sign-extending into the neighbouring bits.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += table[v & 63];
    }
    const size_t rest = bytes.size() - i;
    // One or two bytes left over are padded to a full group: "Ma" becomes "TWE=" and "M" becomes
    // "TQ==". Input whose length is a multiple of three, or empty, gets no padding.
    if (rest > 0) {
        uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += rest == 2 ? table[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Writes one object, indented by depth tabs and ending in a newline, and recurses for containers.
// A dictionary must have a value in array for every key, as values are looked up by the key's
// index.
void writeObject(std::string& out, const PlistObject& object, int depth) {
    const std::string indent(static_cast<size_t>(depth), '\t');
    out += indent;
    switch (object.kind) {
        case PlistObject::Kind::String:
            out += "<string>";
            appendEscaped(out, object.text);
            out += "</string>\n";
            return;
        case PlistObject::Kind::Boolean:
            out += object.boolean ? "<true/>\n" : "<false/>\n";
            return;
        case PlistObject::Kind::Integer:
            out += "<integer>";
            // The cast undoes the storage of large unsigned values as negative integers; without
            // it, 18446744073709551615 would be written as -1.
            out += object.integerIsUnsigned ? std::to_string(static_cast<uint64_t>(object.integer))
                                            : std::to_string(object.integer);
            out += "</integer>\n";
            return;
        case PlistObject::Kind::Real:
            out += "<real>" + formatReal(object.real) + "</real>\n";
            return;
        case PlistObject::Kind::Date:
            out += "<date>";
            appendEscaped(out, object.text);
            out += "</date>\n";
            return;
        case PlistObject::Kind::Data:
            out += "<data>" + encodeBase64(object.text) + "</data>\n";
            return;
        case PlistObject::Kind::Array:
            if (object.array.empty()) {
                out += "<array/>\n";
                return;
            }
            out += "<array>\n";
            for (const auto& element : object.array) writeObject(out, element, depth + 1);
            out += indent + "</array>\n";
            return;
        case PlistObject::Kind::Dictionary: {
            if (object.keys.empty()) {
                out += "<dict/>\n";
                return;
            }
            // Sorts indices and not the keys themselves, so keys and values stay paired and the
            // const object is left alone. Keys "b", "a" give the order 1, 0. The output therefore
            // does not depend on insertion order, and the stable sort leaves equal keys in the
            // order they were stored.
            std::vector<size_t> order(object.keys.size());
            for (size_t i = 0; i < order.size(); ++i) order[i] = i;
            std::stable_sort(order.begin(), order.end(),
                             [&](size_t a, size_t b) { return object.keys[a] < object.keys[b]; });
            out += "<dict>\n";
            for (size_t i : order) {
                out += indent + "\t<key>";
                appendEscaped(out, object.keys[i]);
                out += "</key>\n";
                writeObject(out, object.array[i], depth + 1);
            }
            out += indent + "</dict>\n";
            return;
        }
        case PlistObject::Kind::Other:
            // Still writes a value, because a key with nothing after it would make the dict
            // unreadable to the XML reader.
            out += "<string></string>\n";
            return;
    }
}

}  // namespace

bool PropertyList::parse(const unsigned char* bytes, size_t size, PlistObject& root, std::string* error) {
    // Cleared at the start because the readers append to arrays and set only the fields of the
    // kind they find; leftovers from an earlier parse would otherwise mix in.
    root = PlistObject{};
    std::string message;
    bool ok = false;
    if (!bytes || size == 0) {
        message = "empty property list at offset 0";
    } else if (size >= 8 && memcmp(bytes, "bplist00", 8) == 0) {
        BinaryReader reader(bytes, size);
        ok = reader.parseDocument(root);
        message = reader.error();
    } else {
        // A UTF-8 byte order mark may precede the XML declaration.
        size_t skip = size >= 3 && memcmp(bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
        XmlReader reader(reinterpret_cast<const char*>(bytes) + skip, size - skip);
        ok = reader.parseDocument(root);
        message = reader.error();
    }
    if (!ok) {
        // Drops whatever was built before the error, so callers never see half a tree. The error
        // string is written only on failure; after a success it keeps its old content.
        root = PlistObject{};
        if (error) *error = message;
    }
    return ok;
}

std::string PropertyList::toXml(const PlistObject& root) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    // The root is written at depth 0, so it lines up with the plist tag and is not indented below
    // it.
    writeObject(out, root, 0);
    out += "</plist>\n";
    return out;
}

NS_CC_END
