/*
 * Declares the fixed-function settings of a drawable and the blocks that hold them. A RenderState
 * refers to one block, a parent and a texture, and binding it layers the blocks found along the
 * parent chain. A block describes only its differences from a fixed set of defaults, so an empty
 * block asks for plain default state.
 */
#pragma once

#include <GLES2/gl2.h>

#include "base/Ref.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Pass;

// Fixed-function state (blending, culling, depth) of a drawable, bound with the fewest GL calls by
// comparing against one process-wide block that mirrors what GL currently has set.
class RenderState : public Ref {
public:
    // The enumerators equal the GL constants, so they go to GL without conversion.
    enum Blend : GLenum {
        BLEND_ZERO = GL_ZERO,
        BLEND_ONE = GL_ONE,
        BLEND_SRC_COLOR = GL_SRC_COLOR,
        BLEND_ONE_MINUS_SRC_COLOR = GL_ONE_MINUS_SRC_COLOR,
        BLEND_DST_COLOR = GL_DST_COLOR,
        BLEND_ONE_MINUS_DST_COLOR = GL_ONE_MINUS_DST_COLOR,
        BLEND_SRC_ALPHA = GL_SRC_ALPHA,
        BLEND_ONE_MINUS_SRC_ALPHA = GL_ONE_MINUS_SRC_ALPHA,
        BLEND_DST_ALPHA = GL_DST_ALPHA,
        BLEND_ONE_MINUS_DST_ALPHA = GL_ONE_MINUS_DST_ALPHA,
        BLEND_CONSTANT_ALPHA = GL_CONSTANT_ALPHA,
        BLEND_ONE_MINUS_CONSTANT_ALPHA = GL_ONE_MINUS_CONSTANT_ALPHA,
        BLEND_SRC_ALPHA_SATURATE = GL_SRC_ALPHA_SATURATE,
    };

    enum DepthFunction : GLenum {
        DEPTH_NEVER = GL_NEVER,
        DEPTH_LESS = GL_LESS,
        DEPTH_EQUAL = GL_EQUAL,
        DEPTH_LEQUAL = GL_LEQUAL,
        DEPTH_GREATER = GL_GREATER,
        DEPTH_NOTEQUAL = GL_NOTEQUAL,
        DEPTH_GEQUAL = GL_GEQUAL,
        DEPTH_ALWAYS = GL_ALWAYS,
    };

    enum CullFaceSide : GLenum {
        CULL_FACE_SIDE_BACK = GL_BACK,
        CULL_FACE_SIDE_FRONT = GL_FRONT,
        CULL_FACE_SIDE_FRONT_AND_BACK = GL_FRONT_AND_BACK,
    };

    // Sets which winding GL takes as the front of a triangle, and so which triangles
    // CULL_FACE_SIDE_BACK removes.
    enum FrontFace : GLenum {
        FRONT_FACE_CW = GL_CW,
        FRONT_FACE_CCW = GL_CCW,
    };

    class StateBlock : public Ref {
    public:
        // Bits of the states that differ from the defaults; only those are bound.
        enum : long {
            RS_BLEND = 1 << 0,
            RS_BLEND_FUNC = 1 << 1,
            RS_CULL_FACE = 1 << 2,
            RS_DEPTH_TEST = 1 << 3,
            RS_DEPTH_WRITE = 1 << 4,
            RS_DEPTH_FUNC = 1 << 5,
            RS_CULL_FACE_SIDE = 1 << 6,
            RS_FRONT_FACE = 1 << 11,
        };

        static StateBlock* create();

        // The block that mirrors the GL state; exists between RenderState::initialize and finalize.
        static StateBlock* _defaultState;

        void bind();
        // Leaves states outside this block as they are, which allows several blocks to be layered.
        // Call restore once before the first of them.
        void bindNoRestore();
        // Pass the combined bits of the blocks about to be bound.
        static void restore(long overrideBits);

        void setBlend(bool enabled);
        void setBlendSrc(Blend blend);
        void setBlendDst(Blend blend);
        void setCullFace(bool enabled);
        void setCullFaceSide(CullFaceSide side);
        void setFrontFace(FrontFace winding);
        void setDepthTest(bool enabled);
        void setDepthWrite(bool enabled);
        void setDepthFunction(DepthFunction func);

        bool isBlendEnabled() const { return _blendEnabled; }
        Blend getBlendSrc() const { return _blendSrc; }
        Blend getBlendDst() const { return _blendDst; }
        bool isCullFaceEnabled() const { return _cullFaceEnabled; }
        bool isDepthTestEnabled() const { return _depthTestEnabled; }
        bool isDepthWriteEnabled() const { return _depthWriteEnabled; }
        DepthFunction getDepthFunction() const { return _depthFunction; }
        CullFaceSide getCullFaceSide() const { return _cullFaceSide; }
        FrontFace getFrontFace() const { return _frontFace; }
        long getOverrideBits() const { return _bits; }

        // Change these fields through the setters even though they are public: bindNoRestore
        // ignores a field whose bit is not set. The initial values are the defaults that restore
        // returns to, which is why _bits starts at 0.
        bool _cullFaceEnabled = false;
        bool _depthTestEnabled = true;
        bool _depthWriteEnabled = false;
        DepthFunction _depthFunction = DEPTH_LESS;
        bool _blendEnabled = true;
        Blend _blendSrc = BLEND_ONE;
        Blend _blendDst = BLEND_ZERO;
        CullFaceSide _cullFaceSide = CULL_FACE_SIDE_BACK;
        FrontFace _frontFace = FRONT_FACE_CCW;
        bool _stencilTestEnabled = false;
        unsigned int _stencilWrite = ~0u;
        GLenum _stencilFunction = GL_ALWAYS;
        int _stencilFunctionRef = 0;
        unsigned int _stencilFunctionMask = ~0u;
        GLenum _stencilOpSfail = GL_KEEP;
        GLenum _stencilOpDpfail = GL_KEEP;
        GLenum _stencilOpDppass = GL_KEEP;
        // In an ordinary block, the states it overrides; in the mirror, the states that GL
        // currently holds at a non-default value.
        long _bits = 0;

    private:
        void setFlag(long bit, bool set);
    };

    // Must run before the first bind for the settings to reach GL.
    static void initialize();
    // Drops the mirror; binding then leaves blending, culling and depth alone until initialize
    // runs again.
    static void finalize();

    RenderState();
    ~RenderState() override;

    void bind(Pass* pass);

    StateBlock* getStateBlock() const { return _state; }
    // Null is allowed and leaves only the ancestors' blocks to be applied.
    void setStateBlock(StateBlock* state);
    RenderState* getParent() const { return _parent; }
    // The parent is not retained, so it must outlive this state or be replaced first. The chain
    // has to end in null: bind follows it without a cycle check and would never finish on a loop.
    void setParent(RenderState* parent) { _parent = parent; }
    // The GL name of the texture bound on unit 0 when this state is bound; 0 for none.
    GLuint getTexture() const { return _texture; }
    void setTexture(GLuint texture) { _texture = texture; }

protected:
    StateBlock* _state = nullptr;
    RenderState* _parent = nullptr;
    GLuint _texture = 0;
};

NS_CC_END
