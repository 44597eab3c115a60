#pragma once

#include <cstdint>
#include <string>

class TRQJsonObject;

// The part products and inventory items share. Texts start as "empty", which counts as unset.
class TRQAbstractShopItemVO {
public:
    virtual ~TRQAbstractShopItemVO() = default;
    virtual bool isSet() const;
    virtual bool hasColor() const;

    std::string name = "empty";
    std::string key = "empty";
    int32_t quantity = 0;
    std::string color = "empty";
    int32_t hexColor = -1;
    std::string inkType = "empty";
    int32_t toolId = 0;
    std::string visualId = "empty";
    std::string assetKey = "empty";
    std::string assetSmall = "empty";
    std::string assetLarge = "empty";
    std::string assetDefaultSmall = "empty";
    std::string assetSmallOverlay = "empty";
    std::string assetLargeOverlay = "empty";

protected:
    // Reads the shared members; keyMember names the member holding the key.
    void readCommon(const TRQJsonObject& object, const char* keyMember);
    // Numbers are read as doubles and truncated; a missing member reads as 0.
    static int32_t integer(const TRQJsonObject& object, const char* name);
};
