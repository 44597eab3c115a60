#pragma once

#include <string>

#include "base/Ref.h"
#include "base/Value.h"

NS_CC_BEGIN

// What the OpenGL ES device can do, gathered once the GL context exists, and the engine's settings
// dictionary. Texture, image, program and render-texture code ask it before using an optional feature.
class Configuration : public Ref {
public:
    // The numbers the driver reports; gathered from the current context, or given by tests.
    struct GPUInfo {
        std::string vendor;
        std::string renderer;
        std::string version;
        const char* extensions = nullptr;  // null when the driver gives no extension string
        int maxTextureSize = 0;
        int maxTextureUnits = 0;
        int maxSamples = 0;
    };

    static Configuration* getInstance();
    static Configuration* sharedConfiguration() { return getInstance(); }
    static void destroyInstance();

    ~Configuration() override;

    bool init();
    // Needs a current GL context; the director calls it when it receives its GL view.
    void gatherGPUInfo();
    void gatherGPUInfo(const GPUInfo& info);

    int getMaxTextureSize() const { return _maxTextureSize; }
    int getMaxTextureUnits() const { return _maxTextureUnits; }
    int getMaxSamplesAllowed() const { return _maxSamplesAllowed; }
    bool supportsNPOT() const { return _supportsNPOT; }
    bool supportsPVRTC() const { return _supportsPVRTC; }
    // The device reports ETC1 and S3TC, but their textures always take the software decoders.
    bool supportsETC() const { return false; }
    bool supportsS3TC() const { return false; }
    bool supportsATITC() const { return _supportsATITC; }
    bool supportsBGRA8888() const { return _supportsBGRA8888; }
    bool supportsDiscardFramebuffer() const { return _supportsDiscardFramebuffer; }
    bool supportsShareableVAO() const { return _supportsShareableVAO; }
    bool supportsOESDepth24() const { return _supportsOESDepth24; }
    bool supportsOESPackedDepthStencil() const { return _supportsOESPackedDepthStencil; }
    int getMaxSupportDirLightInShader() const { return _maxDirLightInShader; }
    int getMaxSupportPointLightInShader() const { return _maxPointLightInShader; }
    int getMaxSupportSpotLightInShader() const { return _maxSpotLightInShader; }
    int getAnimate3DQuality() const { return _animate3DQuality; }

    // Substring search of the gathered extension string; false before gathering.
    bool checkForGLExtension(const std::string& searchName) const;
    // The stored value, or defaultValue itself when the key is absent.
    const Value& getValue(const std::string& key, const Value& defaultValue = Value::Null) const;
    std::string getInfo() const;

protected:
    Configuration();

private:
    bool recordExtension(const char* key, const char* extension);

    static Configuration* s_sharedConfiguration;

    int _maxTextureSize = 0;
    bool _supportsPVRTC = false;
    bool _supportsETC1 = false;
    bool _supportsS3TC = false;
    bool _supportsATITC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;
    bool _supportsDiscardFramebuffer = false;
    bool _supportsShareableVAO = false;
    bool _supportsOESDepth24 = false;
    bool _supportsOESPackedDepthStencil = false;
    int _maxSamplesAllowed = 0;
    int _maxTextureUnits = 0;
    // A copy rather than the driver's pointer, which dies with the context; unset until gathered.
    bool _hasGLExtensions = false;
    std::string _glExtensions;
    int _maxDirLightInShader = 1;
    int _maxPointLightInShader = 1;
    int _maxSpotLightInShader = 1;
    int _animate3DQuality = 1;
    ValueMap _valueDict;
};

NS_CC_END
