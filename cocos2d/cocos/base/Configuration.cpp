/*
 * Keeps a dictionary of settings and GL capabilities, with the capabilities also held in typed
 * members. getInstance() creates the object and init() enters the build facts; the "gl." entries
 * appear only once gatherGPUInfo() has run. That step needs a current GL context, because the
 * parameterless form queries the driver and passes the answers to the overload that records them.
 */
#include "base/Configuration.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <new>

#include "base/Utils.h"

NS_CC_BEGIN

Configuration* Configuration::s_sharedConfiguration = nullptr;

namespace {

// glGetString() returns null on an error, and building a std::string from null is undefined, hence
// the empty text.
std::string glString(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

int glInteger(GLenum name) {
    // A query the driver rejects leaves the variable untouched, so an unknown limit such as
    // GL_MAX_SAMPLES_APPLE reads as 0.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

}  // namespace

Configuration* Configuration::getInstance() {
    if (s_sharedConfiguration != nullptr) return s_sharedConfiguration;
    s_sharedConfiguration = new (std::nothrow) Configuration();
    if (s_sharedConfiguration != nullptr) s_sharedConfiguration->init();
    return s_sharedConfiguration;
}

// Drops the singleton's reference and nulls the pointer, so the next getInstance() starts over
// with only the init() entries.
void Configuration::destroyInstance() {
    CC_SAFE_RELEASE_NULL(s_sharedConfiguration);
}

Configuration::Configuration() = default;

Configuration::~Configuration() = default;

bool Configuration::init() {
    _valueDict["cocos2d.x.version"] = Value(cocos2dVersion());
    _valueDict["cocos2d.x.compiled_with_profiler"] = Value(false);
    _valueDict["cocos2d.x.compiled_with_gl_state_cache"] = Value(true);
    _valueDict["cocos2d.x.build_type"] = Value("RELEASE");
    return true;
}

void Configuration::gatherGPUInfo() {
    GPUInfo info;
    info.vendor = glString(GL_VENDOR);
    info.renderer = glString(GL_RENDERER);
    info.version = glString(GL_VERSION);
    // Kept as a raw pointer, unlike the strings above, so that the overload can tell a missing
    // list from an empty one.
    info.extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    info.maxTextureSize = glInteger(GL_MAX_TEXTURE_SIZE);
    info.maxTextureUnits = glInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    info.maxSamples = glInteger(GL_MAX_SAMPLES_APPLE);
    gatherGPUInfo(info);
}

// Takes plain values and makes no GL calls. Running it again overwrites the earlier entries under
// the same keys.
void Configuration::gatherGPUInfo(const GPUInfo& info) {
    _valueDict["gl.vendor"] = Value(info.vendor);
    _valueDict["gl.renderer"] = Value(info.renderer);
    _valueDict["gl.version"] = Value(info.version);

    // The flag and the list must be set before the recordExtension() calls below, which search
    // them.
    _hasGLExtensions = info.extensions != nullptr;
    _glExtensions = _hasGLExtensions ? info.extensions : "";

    _maxTextureSize = info.maxTextureSize;
    _valueDict["gl.max_texture_size"] = Value(_maxTextureSize);
    _maxTextureUnits = info.maxTextureUnits;
    _valueDict["gl.max_texture_units"] = Value(_maxTextureUnits);
    _maxSamplesAllowed = info.maxSamples;
    _valueDict["gl.max_samples_allowed"] = Value(_maxSamplesAllowed);

    _supportsETC1 = recordExtension("gl.supports_ETC1", "GL_OES_compressed_ETC1_RGB8_texture");
    _supportsS3TC = recordExtension("gl.supports_S3TC", "GL_EXT_texture_compression_s3tc");
    _supportsATITC = recordExtension("gl.supports_ATITC", "GL_AMD_compressed_ATC_texture");
    _supportsPVRTC = false;
    _valueDict["gl.supports_PVRTC"] = Value(_supportsPVRTC);
    _supportsNPOT = true;
    _valueDict["gl.supports_NPOT"] = Value(_supportsNPOT);
    _supportsBGRA8888 = recordExtension("gl.supports_BGRA8888", "GL_IMG_texture_format_BGRA888");
    _supportsDiscardFramebuffer =
        recordExtension("gl.supports_discard_framebuffer", "GL_EXT_discard_framebuffer");
    // Any vendor's vertex array objects will do (OES on most devices, APPLE on some).
    _supportsShareableVAO = recordExtension("gl.supports_vertex_array_object", "vertex_array_object");
    _supportsOESDepth24 = recordExtension("gl.supports_OES_depth24", "GL_OES_depth24");
    _supportsOESPackedDepthStencil =
        recordExtension("gl.supports_OES_packed_depth_stencil", "GL_OES_packed_depth_stencil");
}

// Stores the answer under the key and also returns it, which keeps the member and the dictionary
// entry in step.
bool Configuration::recordExtension(const char* key, const char* extension) {
    const bool supported = checkForGLExtension(extension);
    _valueDict[key] = Value(supported);
    return supported;
}

// This is a substring search, so part of a name is enough and a longer name containing it counts
// as well. An empty name matches whenever a list exists.
bool Configuration::checkForGLExtension(const std::string& searchName) const {
    return _hasGLExtensions && _glExtensions.find(searchName) != std::string::npos;
}

// Returns a reference to the stored value or to the caller's own default, so a temporary passed as
// default must not be used through the result after the full expression ends.
const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const {
    const auto found = _valueDict.find(key);
    return found != _valueDict.end() ? found->second : defaultValue;
}

// Wraps the whole dictionary in a temporary Value to reuse its text description.
std::string Configuration::getInfo() const {
    return Value(_valueDict).getDescription();
}

NS_CC_END
