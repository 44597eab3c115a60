#pragma once

#include <string>
#include <unordered_map>

#include <rapidjson/document.h>

// The texts of one language as a tree keyed by the segments of dotted keys.
class StringTable {
public:
    struct Node {
        Node();
        ~Node();
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        std::string value;
        std::unordered_map<std::string, Node*> children;
    };

    StringTable();
    ~StringTable();
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;

    void Clear();
    void DestroyNode(Node* node);
    // False, table untouched, when the text is not a JSON document whose top level is an object.
    bool LoadJsonString(const std::string& json);
    void BuildTreeFromJson(const std::string& prefix, const rapidjson::Value& object, Node* node);
    // The node named by the key, or the root when there is none.
    Node* GetNode(const std::string& key, bool create);
    // The value of a leaf, else the key itself.
    const std::string& GetString(const std::string& key);
    bool IsValidKey(const std::string& key);

    const std::string& GetTableLocale() const { return _tableLocale; }

private:
    void StoreText(Node* node, const char* text, size_t length) const;

    std::string _cjkFullStop;
    std::string _tableLocale;
    Node _root;
};
