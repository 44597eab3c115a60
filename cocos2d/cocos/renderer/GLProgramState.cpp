/*
 * Holds the uniform and attribute values that go with a program and sends them to GL for a draw.
 * The factories find the program and its shared state through the two caches, and init builds the
 * value tables from the program's own lists. A dirty flag defers the rebinding of those tables and
 * the rebuilding of the attribute mask until a value is looked up or applied. init must have
 * succeeded before any apply call, because those use the program without a null test.
 */
#include "renderer/GLProgramState.h"

#include <algorithm>

#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"

NS_CC_BEGIN

std::vector<GLProgramState::AutoBindingResolver*> GLProgramState::_customAutoBindingResolvers;

GLProgramState::AutoBindingResolver::AutoBindingResolver() {
    // Registration order is the order in which setNodeBinding asks the resolvers. The list holds
    // bare pointers, so the destructor has to take this one out again.
    _customAutoBindingResolvers.push_back(this);
}

GLProgramState::AutoBindingResolver::~AutoBindingResolver() {
    auto& list = _customAutoBindingResolvers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& glProgramName) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(glProgramName);
    if (!program) return nullptr;
    return getOrCreateWithGLProgram(program);
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* glprogram) {
    return GLProgramStateCache::getInstance()->getGLProgramState(glprogram);
}

GLProgramState::GLProgramState() = default;

GLProgramState::~GLProgramState() {
    CC_SAFE_RELEASE(_glprogram);
}

bool GLProgramState::init(GLProgram* program) {
    if (!program) return false;
    // Retained before the old program is released: if both are the same object, releasing first
    // could destroy it.
    program->retain();
    CC_SAFE_RELEASE(_glprogram);
    _glprogram = program;
    resetGLProgram();
    return true;
}

void GLProgramState::resetGLProgram() {
    _uniforms.clear();
    _uniformsByName.clear();
    _attributes.clear();
    for (auto& [name, attribute] : _glprogram->getVertexAttribs()) {
        // The value refers to the program's own attribute record rather than a copy, which is one
        // reason this state retains the program.
        _attributes[name] = VertexAttribValue(const_cast<VertexAttrib*>(&attribute));
    }
    // Only user uniforms get a table entry; the built-in ones are written by
    // setUniformsForBuiltins in applyGLProgram.
    for (auto& [name, uniform] : _glprogram->getUserUniforms()) {
        _uniforms[uniform.location] = UniformValue(const_cast<Uniform*>(&uniform), _glprogram);
        _uniformsByName[name] = uniform.location;
    }
    _uniformAttributeValueDirty = true;
}

void GLProgramState::updateUniformsAndAttributes() {
    if (!_uniformAttributeValueDirty) return;
    for (auto& [name, location] : _uniformsByName) {
        _uniforms[location].setUniform(_glprogram->getUniform(name));
    }
    _vertexAttribsFlags = 0;
    for (auto& [name, value] : _attributes) {
        VertexAttrib* attribute = _glprogram->getVertexAttrib(name);
        value.setVertexAttrib(attribute);
        // Bit n stands for the attribute at index n: enabled attributes at 0 and 6 give 1 | 64 =
        // 65. A name the program does not know adds no bit.
        if (value.isEnabled() && attribute) _vertexAttribsFlags |= 1u << attribute->index;
    }
    _uniformAttributeValueDirty = false;
}

void GLProgramState::apply(const Mat4& modelView) {
    // The program has to be in use before applyUniforms runs, since GL writes uniforms to the
    // current program.
    applyGLProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView) {
    updateUniformsAndAttributes();
    _glprogram->use();
    _glprogram->setUniformsForBuiltins(modelView);
}

void GLProgramState::applyAttributes(bool applyAttribFlags) {
    updateUniformsAndAttributes();
    // With no attribute enabled here, the arrays and pointers that GL already has are left as they
    // are, whatever applyAttribFlags says.
    if (_vertexAttribsFlags == 0) return;
    if (applyAttribFlags) GL::enableVertexAttribs(_vertexAttribsFlags);
    for (auto& entry : _attributes) entry.second.apply();
}

void GLProgramState::applyUniforms() {
    updateUniformsAndAttributes();
    for (auto& entry : _uniforms) entry.second.apply();
}

UniformValue* GLProgramState::getUniformValue(const std::string& name) {
    updateUniformsAndAttributes();
    auto it = _uniformsByName.find(name);
    if (it == _uniformsByName.end()) return nullptr;
    // Points into the table, so it must not be kept across a resetGLProgram, which clears the
    // entries.
    return &_uniforms[it->second];
}

void GLProgramState::setUniformFloat(const std::string& name, float value) {
    UniformValue* uniform = getUniformValue(name);
    if (uniform) uniform->setFloat(value);
}

void GLProgramState::setVertexAttribPointer(const std::string& name, GLint size, GLenum type,
                                            GLboolean normalized, GLsizei stride, GLvoid* pointer) {
    auto it = _attributes.find(name);
    if (it == _attributes.end()) return;
    it->second.setPointer(size, type, normalized, stride, pointer);
    // The enabled set changed, so the attribute flags must be rebuilt before the next use.
    _uniformAttributeValueDirty = true;
}

void GLProgramState::setNodeBinding(Node* target) {
    _nodeBinding = target;
    for (const auto& [uniformName, autoBinding] : _autoBindings) {
        for (AutoBindingResolver* resolver : _customAutoBindingResolvers) {
            // The first resolver to return true settles this uniform; later ones are not asked
            // about it.
            if (resolver->resolveAutoBinding(this, target, uniformName, autoBinding)) break;
        }
    }
}

NS_CC_END
