/*
 * Holds localised texts in a tree with one level for each segment of a dotted key. Loading parses
 * the JSON, notes the selected locale and walks the nested objects, passing each string through
 * StoreText. Lookups go through GetNode, where the root doubles as the answer for "not found". A
 * load adds to what the tree already holds, so Clear has to come first when the old texts must go.
 */
#include "StringTable.h"

#include "GameSettings.h"
#include "base/JsonReader.h"

namespace {

// Locales whose texts drop the ideographic full stop.
bool dropsFullStop(const std::string& locale) {
    return locale == "zh_tw" || locale == "zh_cn" || locale == "ja_jp";
}

}  // namespace

StringTable::Node::Node() {
    children.max_load_factor(1.0f);
}

StringTable::Node::~Node() {
    // A node owns its children, and deleting one runs this destructor again a level below.
    for (auto& child : children) delete child.second;
}

StringTable::StringTable() : _cjkFullStop("\xE3\x80\x82") {}

StringTable::~StringTable() = default;

void StringTable::Clear() {
    // The pointers dangle until the map is cleared on the next line. The root is a member, so it
    // is emptied and not deleted.
    for (auto& child : _root.children) DestroyNode(child.second);
    _root.children.clear();
    _root.value.clear();
    _tableLocale.clear();
}

void StringTable::DestroyNode(Node* node) {
    // ~Node takes the children down depth first.
    delete node;
}

bool StringTable::LoadJsonString(const std::string& json) {
    rapidjson::Document document;
    if (!cocos2d::JsonReader::parse(json, document) || !document.IsObject()) return false;
    // Set before the tree is built, because StoreText decides by this locale whether to strip full
    // stops.
    _tableLocale = GameSettings::GetSelectedLocale();
    BuildTreeFromJson("", document, &_root);
    return true;
}

void StringTable::BuildTreeFromJson(const std::string& prefix, const rapidjson::Value& object, Node* node) {
    for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
        const std::string name(member->name.GetString(), member->name.GetStringLength());
        // A new name first appears as a null pointer. A name already present keeps its node, so a
        // later text overwrites the earlier one and objects merge.
        Node*& child = node->children[name];
        if (child == nullptr) child = new Node();
        const rapidjson::Value& value = member->value;
        if (value.IsString()) {
            StoreText(child, value.GetString(), value.GetStringLength());
        } else if (value.IsObject()) {
            BuildTreeFromJson(prefix.empty() ? name : prefix + "." + name, value, child);
        }
    }
}

void StringTable::StoreText(Node* node, const char* text, size_t length) const {
    std::string copy(text, length);
    if (dropsFullStop(_tableLocale)) {
        for (size_t at = copy.find(_cjkFullStop); at != std::string::npos; at = copy.find(_cjkFullStop)) {
            copy.erase(at, _cjkFullStop.size());
        }
    }
    node->value = std::move(copy);
}

StringTable::Node* StringTable::GetNode(const std::string& key, bool create) {
    Node* node = &_root;
    size_t position = 0;
    // For "menu.play" the first pass takes "menu" and moves to position 5, the second takes "play"
    // and returns its node. An empty key, or one ending in a dot, leaves the loop and yields the
    // root.
    while (position < key.size()) {
        const size_t dot = key.find('.', position);
        const std::string segment =
            key.substr(position, dot == std::string::npos ? std::string::npos : dot - position);
        auto found = node->children.find(segment);
        if (found == node->children.end()) {
            if (!create) return &_root;
            found = node->children.emplace(segment, new Node()).first;
        }
        node = found->second;
        if (dot == std::string::npos) return node;
        position = dot + 1;
    }
    return &_root;
}

const std::string& StringTable::GetString(const std::string& key) {
    const Node* node = GetNode(key, false);
    // The result refers either to the caller's key or to the node's text, so it must not outlive
    // them or a Clear.
    if (node == &_root || !node->children.empty()) return key;
    return node->value;
}

bool StringTable::IsValidKey(const std::string& key) {
    // The key of a group counts as valid too, although GetString answers it with the key itself.
    return GetNode(key, false) != &_root;
}
