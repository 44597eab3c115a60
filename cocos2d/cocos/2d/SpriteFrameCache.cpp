/*
 * Reads sprite-sheet dictionaries into named frames and answers lookups by name or alias. Loading
 * from a file works out the texture path, loads the texture and then walks the sheet's entries,
 * with buildFrame reading each one in the layout given by the sheet's format number. A format 3
 * entry may carry a mesh, which passes through parseIntegerList, meshIsConsistent and
 * initializePolygonInfo in that order. A malformed entry is logged and skipped without stopping
 * the rest of the sheet.
 */
#include "2d/SpriteFrameCache.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <new>

#include "2d/NinePatchImageParser.h"
#include "2d/PolygonInfo.h"
#include "base/Director.h"
#include "base/Log.h"
#include "math/GeometryFromString.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

NS_CC_BEGIN

namespace {

using PF = Texture2D::PixelFormat;

const std::map<std::string, PF>& pixelFormatNames() {
    // Two spellings can name one format, such as RGB5A1 and RGBA5551. Matching is exact and
    // case-sensitive, and a name that is not listed loads the texture with the current default
    // format.
    static const std::map<std::string, PF> table = {
        {"RGBA8888", PF::RGBA8888}, {"RGBA4444", PF::RGBA4444},
        {"RGB5A1", PF::RGB5A1},     {"RGBA5551", PF::RGB5A1},
        {"RGB565", PF::RGB565},     {"A8", PF::A8},
        {"ALPHA", PF::A8},          {"I8", PF::I8},
        {"AI88", PF::AI88},         {"ALPHA_INTENSITY", PF::AI88},
        {"RGB888", PF::RGB888},
    };
    return table;
}

// The value under key when it exists, else Value::Null.
const Value& valueFor(const ValueMap& map, const std::string& key) {
    const auto found = map.find(key);
    return found == map.end() ? Value::Null : found->second;
}

const ValueMap* asMap(const Value& value) {
    // The pointer leads into the given value, so it holds only while that value lives unchanged.
    // Null covers both a value of another type and a missing key, which valueFor turns into
    // Value::Null.
    return value.getType() == Value::Type::MAP ? &value.asValueMap() : nullptr;
}

std::string metadataString(const ValueMap& dictionary, const std::string& key) {
    const ValueMap* metadata = asMap(valueFor(dictionary, "metadata"));
    return metadata ? valueFor(*metadata, key).asString() : std::string();
}

// Every index must name a vertex and every vertex needs its texture position, or the renderer would
// read past the mesh.
bool meshIsConsistent(const std::vector<int>& vertices, const std::vector<int>& verticesUV,
                      const std::vector<int>& indices) {
    // Two numbers make a vertex and an odd last number is ignored: 7 numbers give 3 vertices,
    // which need at least 6 UV numbers and indices from 0 to 2.
    const auto vertexCount = static_cast<int>(vertices.size() / 2);
    if (verticesUV.size() < vertices.size() - vertices.size() % 2) return false;
    for (int index : indices) {
        if (index < 0 || index >= vertexCount) return false;
    }
    return true;
}

Rect frameRectFormat0(const ValueMap& frame) {
    return Rect(valueFor(frame, "x").asFloat(), valueFor(frame, "y").asFloat(),
                valueFor(frame, "width").asFloat(), valueFor(frame, "height").asFloat());
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::s_sharedSpriteFrameCache = nullptr;

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!s_sharedSpriteFrameCache) {
        s_sharedSpriteFrameCache = new (std::nothrow) SpriteFrameCache();
        if (s_sharedSpriteFrameCache) s_sharedSpriteFrameCache->init();
    }
    return s_sharedSpriteFrameCache;
}

void SpriteFrameCache::destroyInstance() {
    CC_SAFE_RELEASE_NULL(s_sharedSpriteFrameCache);
}

bool SpriteFrameCache::init() {
    _spriteFrames.reserve(20);
    _spriteFramesAliases.reserve(20);
    // addSpriteFramesWithFile uses this set without a null check, so init has to run before the
    // first sheet is loaded.
    _loadedFileNames = std::make_unique<std::set<std::string>>();
    return true;
}

SpriteFrameCache::~SpriteFrameCache() = default;

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(plist);
    if (fullPath.empty()) return;
    // The key is the name as given, not the resolved path. One file requested under two names is
    // therefore read twice, and the second pass skips the frames already held.
    if (_loadedFileNames->count(plist)) return;

    ValueMap dictionary = files->getValueMapFromFile(fullPath);
    // A texture named in the metadata is resolved against the sheet's name. Otherwise the sheet's
    // extension is swapped, so ui/hud.plist looks for ui/hud.png.
    std::string texturePath = metadataString(dictionary, "textureFileName");
    if (!texturePath.empty()) {
        texturePath = files->fullPathFromRelativeFile(texturePath, plist);
    } else {
        const size_t dot = plist.find_last_of('.');
        if (dot == std::string::npos) {
            log("SpriteFrameCache: '%s' names no texture and has no extension to replace", plist.c_str());
            return;
        }
        texturePath = plist.substr(0, dot) + ".png";
    }
    // Only a sheet whose texture loaded counts as loaded: a failed one is tried again next time.
    if (addSpriteFramesWithTextureFile(dictionary, texturePath)) _loadedFileNames->insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithDictionary(ValueMap& dictionary,
                                                     const std::string& textureFileName) {
    addSpriteFramesWithTextureFile(dictionary, textureFileName);
}

bool SpriteFrameCache::addSpriteFramesWithTextureFile(ValueMap& dictionary,
                                                      const std::string& textureFileName) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    const auto format = pixelFormatNames().find(metadataString(dictionary, "pixelFormat"));
    Texture2D* texture = nullptr;
    if (format != pixelFormatNames().end()) {
        // The default format is shared by all texture loading, so it is put back right after this
        // load, whether or not the load succeeded. Without that, later textures would take on this
        // sheet's format.
        const PF saved = Texture2D::getDefaultAlphaPixelFormat();
        Texture2D::setDefaultAlphaPixelFormat(format->second);
        texture = cache->addImage(textureFileName);
        Texture2D::setDefaultAlphaPixelFormat(saved);
    } else {
        texture = cache->addImage(textureFileName);
    }
    if (!texture) return false;
    // The result reports the texture, not the frames: a sheet whose format number is refused still
    // returns true and is remembered as loaded.
    addSpriteFramesWithDictionary(dictionary, texture);
    return true;
}

SpriteFrame* SpriteFrameCache::buildFrame(const Value& entry, int format, Texture2D* texture,
                                          const Size& textureSize) {
    const ValueMap* frameDict = asMap(entry);
    if (!frameDict) return nullptr;
    const ValueMap& frame = *frameDict;

    if (format == 0) {
        // Format 0 keeps plain numbers under separate keys. The sign of the original size is
        // dropped, so -64 reads as 64.
        const Size original(std::fabs(valueFor(frame, "originalWidth").asFloat()),
                            std::fabs(valueFor(frame, "originalHeight").asFloat()));
        return SpriteFrame::createWithTexture(
            texture, frameRectFormat0(frame), false,
            Vec2(valueFor(frame, "offsetX").asFloat(), valueFor(frame, "offsetY").asFloat()), original);
    }
    if (format == 1 || format == 2) {
        // Formats 1 and 2 share the same string fields, but the rotated flag counts only in format
        // 2.
        const bool rotated = format == 2 && valueFor(frame, "rotated").asBool();
        return SpriteFrame::createWithTexture(texture, RectFromString(valueFor(frame, "frame").asString()),
                                              rotated, PointFromString(valueFor(frame, "offset").asString()),
                                              SizeFromString(valueFor(frame, "sourceSize").asString()));
    }

    // Only format 3 reaches this point, because the caller refuses numbers outside 0 to 3.
    const Size spriteSize = SizeFromString(valueFor(frame, "spriteSize").asString());
    const Size sourceSize = SizeFromString(valueFor(frame, "spriteSourceSize").asString());
    const Rect textureRect = RectFromString(valueFor(frame, "textureRect").asString());
    const bool hasMesh = frame.count("vertices") != 0;
    // Mesh texture coordinates are divided by the sheet's size.
    if (hasMesh && (textureSize.width == 0 || textureSize.height == 0)) return nullptr;

    // The position comes from textureRect but the size from spriteSize. The frame is autoreleased,
    // so returning null further down does not leak it.
    SpriteFrame* spriteFrame = SpriteFrame::createWithTexture(
        texture, Rect(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height),
        valueFor(frame, "textureRotated").asBool(),
        PointFromString(valueFor(frame, "spriteOffset").asString()), sourceSize);
    if (!spriteFrame) return nullptr;
    if (hasMesh) {
        std::vector<int> vertices;
        std::vector<int> verticesUV;
        std::vector<int> indices;
        parseIntegerList(valueFor(frame, "vertices").asString(), vertices);
        parseIntegerList(valueFor(frame, "verticesUV").asString(), verticesUV);
        parseIntegerList(valueFor(frame, "triangles").asString(), indices);
        // This has to come before initializePolygonInfo, which copies the indices without checking
        // their range.
        if (!meshIsConsistent(vertices, verticesUV, indices)) return nullptr;
        PolygonInfo info;
        // The untrimmed source size is passed as the sprite size, so vertex heights are measured
        // from the bottom edge of the untrimmed image.
        initializePolygonInfo(textureSize, sourceSize, vertices, verticesUV, indices, info);
        spriteFrame->setPolygonInfo(info);
    }
    if (frame.count("anchor"))
        spriteFrame->setAnchorPoint(PointFromString(valueFor(frame, "anchor").asString()));
    return spriteFrame;
}

void SpriteFrameCache::addSpriteFramesWithDictionary(ValueMap& dictionary, Texture2D* texture) {
    const ValueMap* frames = asMap(valueFor(dictionary, "frames"));
    if (!frames || !texture) return;

    // A sheet without metadata is read as format 0. Its texture size stays zero, which does no
    // harm because only format 3 uses it.
    int format = 0;
    Size textureSize;
    if (const ValueMap* metadata = asMap(valueFor(dictionary, "metadata"))) {
        format = valueFor(*metadata, "format").asInt();
        textureSize = SizeFromString(valueFor(*metadata, "size").asString());
    }
    if (format < 0 || format > 3) {
        log("SpriteFrameCache: sheet format %d is not supported; no frames added", format);
        return;
    }

    const std::string texturePath = Director::getInstance()->getTextureCache()->getTextureFilePath(texture);
    NinePatchImageParser parser;
    Image* image = nullptr;

    for (const auto& entry : *frames) {
        const std::string& name = entry.first;
        // Skipping here also passes over the later entry's aliases and cap insets, so nothing of
        // it mixes with the frame already held.
        if (_spriteFrames.at(name)) continue;
        SpriteFrame* frame = buildFrame(entry.second, format, texture, textureSize);
        if (!frame) {
            log("SpriteFrameCache: frame '%s' is malformed; skipped", name.c_str());
            continue;
        }
        if (format == 3) {
            // asMap cannot give null here, since buildFrame returned a frame and it does so only
            // for a dictionary. An alias listed twice points to the name stored last.
            const Value& aliases = valueFor(*asMap(entry.second), "aliases");
            if (aliases.getType() == Value::Type::VECTOR) {
                for (const Value& alias : aliases.asValueVector())
                    _spriteFramesAliases[alias.asString()] = Value(name);
            }
        }
        if (NinePatchImageParser::isNinePatchImage(name)) {
            // The image is loaded at the first nine-patch name and reused for later ones, so
            // sheets without any never pay for it. If loading fails, the frame is still added
            // without cap insets, and the next nine-patch entry tries again.
            if (!image) {
                image = new (std::nothrow) Image();
                if (image && !image->initWithImageFile(texturePath)) CC_SAFE_RELEASE_NULL(image);
            }
            if (image) {
                parser.setSpriteFrameInfo(image, frame->getRectInPixels(), frame->isRotated());
                texture->addSpriteFrameCapInset(frame, parser.parseCapInset());
            }
        }
        // The map's own reference keeps the frame alive once the autorelease pool drops the one
        // from its creation.
        _spriteFrames.insert(name, frame);
    }
    CC_SAFE_RELEASE(image);
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame == nullptr) return;
    _spriteFrames.insert(name, frame);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    // Frame names win over aliases, so a frame stored under an alias's name hides that alias. An
    // alias is followed one step only: if it leads to another alias, the result is null.
    SpriteFrame* frame = _spriteFrames.at(name);
    if (frame) return frame;
    const auto alias = _spriteFramesAliases.find(name);
    if (alias == _spriteFramesAliases.end()) return nullptr;
    const std::string key = alias->second.asString();
    return key.empty() ? nullptr : _spriteFrames.at(key);
}

void SpriteFrameCache::parseIntegerList(const std::string& string, std::vector<int>& res) {
    // There is one piece more than there are spaces: "3 14 15" has two spaces and gives 3, 14 and
    // 15. Two spaces in a row put a 0 between their neighbours, and an empty string gives a single
    // 0.
    size_t count = 1;
    for (char c : string) {
        if (c == ' ') ++count;
    }
    res.resize(count);
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t end = string.find(' ', start);
        const std::string piece =
            string.substr(start, end == std::string::npos ? std::string::npos : end - start);
        res[i] = atoi(piece.c_str());
        // After a trailing space, start equals the string's length. substr accepts that position
        // and returns an empty piece, which reads as 0.
        start = end == std::string::npos ? string.size() : end + 1;
    }
}

void SpriteFrameCache::initializePolygonInfo(const Size& textureSize, const Size& spriteSize,
                                             const std::vector<int>& vertices,
                                             const std::vector<int>& verticesUV,
                                             const std::vector<int>& triangleIndices,
                                             PolygonInfo& polygonInfo) {
    // The texture size must not be zero in either direction, as the UVs are divided by it;
    // buildFrame checks this beforehand.
    const size_t vertexCount = vertices.size() / 2;
    const float f = Director::getInstance()->getContentScaleFactor();
    auto* verts = new V3F_C4B_T2F[vertexCount];
    for (size_t i = 0; i < vertexCount; ++i) {
        V3F_C4B_T2F& v = verts[i];
        v.colors = Color4B(255, 255, 255, 255);
        // The list's y runs down from the top while the mesh's y runs up from the bottom, so it is
        // flipped before scaling. With a height of 100 and a scale factor of 2, a y of 30 becomes
        // (100 - 30) / 2 = 35.
        v.vertices.set(static_cast<float>(vertices[2 * i]) / f,
                       (spriteSize.height - static_cast<float>(vertices[2 * i + 1])) / f, 0.0f);
        // A UV list shorter than the vertex list leaves the missing coordinates at the origin.
        const float u = 2 * i < verticesUV.size() ? static_cast<float>(verticesUV[2 * i]) : 0.0f;
        const float w = 2 * i + 1 < verticesUV.size() ? static_cast<float>(verticesUV[2 * i + 1]) : 0.0f;
        // Dividing by the sheet's size gives a fraction, so no scale factor is needed: 256 on a
        // sheet 1024 wide becomes 0.25.
        v.texCoords = Tex2F(u / textureSize.width, w / textureSize.height);
    }
    auto* indices = new unsigned short[triangleIndices.size()];
    for (size_t i = 0; i < triangleIndices.size(); ++i)
        indices[i] = static_cast<unsigned short>(triangleIndices[i]);

    TrianglesCommand::Triangles triangles;
    // Neither array is freed here. Both pass to polygonInfo through setOwnedTriangles, and
    // deleting them in this function would leave its triangles pointing at freed memory.
    triangles.verts = verts;
    triangles.vertCount = static_cast<int>(vertexCount);
    triangles.indices = indices;
    triangles.indexCount = static_cast<int>(triangleIndices.size());
    polygonInfo.setOwnedTriangles(triangles);
    polygonInfo.setRect(Rect(0, 0, spriteSize.width, spriteSize.height));
}

NS_CC_END
