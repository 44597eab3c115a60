/*
 * Declares the per-program set of shader inputs and the hook that fills some of them from a node.
 * Values are set by name, stay in the tables between draws, and reach GL through apply or through
 * its three steps called separately. Because a state from the factories is shared, a value set
 * through one user is seen by all the others holding that state.
 */
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "math/Mat4.h"
#include "platform/PlatformMacros.h"
#include "renderer/UniformValue.h"
#include "renderer/VertexAttribValue.h"

NS_CC_BEGIN

class GLProgram;
class Node;

// A program together with values for its user uniforms and vertex attributes. Nodes normally share the
// one state per program held by GLProgramStateCache, which is what lets their triangle commands batch.
class GLProgramState : public Ref {
public:
    // Resolves auto-bound uniform values for a node; registered resolvers are asked in turn.
    class AutoBindingResolver {
    public:
        AutoBindingResolver();
        virtual ~AutoBindingResolver();
        virtual bool resolveAutoBinding(GLProgramState* programState, Node* node,
                                        const std::string& uniformName, const std::string& autoBinding) = 0;
    };

    static GLProgramState* getOrCreateWithGLProgramName(const std::string& glProgramName);
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* glprogram);

    GLProgramState();
    ~GLProgramState() override;

    bool init(GLProgram* program);

    void apply(const Mat4& modelView);
    // The three steps can be called on their own, but applyGLProgram has to precede applyUniforms.
    void applyGLProgram(const Mat4& modelView);
    void applyAttributes(bool applyAttribFlags = true);
    void applyUniforms();

    GLProgram* getGLProgram() const { return _glprogram; }
    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }
    size_t getUniformCount() const { return _uniforms.size(); }
    size_t getVertexAttribCount() const { return _attributes.size(); }

    UniformValue* getUniformValue(const std::string& name);
    void setUniformFloat(const std::string& name, float value);
    void setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                                GLsizei stride, GLvoid* pointer);

    void setNodeBinding(Node* target);
    Node* getNodeBinding() const { return _nodeBinding; }

    static std::vector<AutoBindingResolver*> _customAutoBindingResolvers;

protected:
    void updateUniformsAndAttributes();
    void resetGLProgram();

    // Starts true and is set again by resetGLProgram and setVertexAttribPointer;
    // updateUniformsAndAttributes clears it.
    bool _uniformAttributeValueDirty = true;
    // Maps a name to the location that keys _uniforms, so a lookup by name takes two steps while
    // applying needs only the second table.
    std::unordered_map<std::string, GLint> _uniformsByName;
    std::unordered_map<GLint, UniformValue> _uniforms;
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    // Derived from _attributes and current only while the dirty flag is false.
    uint32_t _vertexAttribsFlags = 0;
    // Retained by init and released by the destructor.
    GLProgram* _glprogram = nullptr;
    Node* _nodeBinding = nullptr;
    std::unordered_map<std::string, std::string> _autoBindings;
};

NS_CC_END
