/*
 * Supplies statement-like macros for deleting, freeing and reference counting, plus boilerplate
 * for classes. Arguments are pasted as text, often several times, so pass a plain variable and not
 * an expression with side effects.
 */
#pragma once

// Namespace and ownership helpers shared by every engine source.

#define NS_CC_BEGIN namespace cocos2d {
#define NS_CC_END }
#define USING_NS_CC using namespace cocos2d

#define CC_DLL

// The do-while wrapper makes the macro one statement, so it fits an unbraced if with an else.
// Nulling the pointer makes a second use harmless.
#define CC_SAFE_DELETE(p) \
    do {                  \
        delete (p);       \
        (p) = nullptr;    \
    } while (0)
#define CC_SAFE_DELETE_ARRAY(p) \
    do {                        \
        delete[](p);            \
        (p) = nullptr;          \
    } while (0)
#define CC_SAFE_FREE(p)    \
    do {                   \
        if (p) {           \
            free(p);       \
            (p) = nullptr; \
        }                  \
    } while (0)
// Leaves the pointer unchanged, so it may dangle afterwards; CC_SAFE_RELEASE_NULL also clears it.
#define CC_SAFE_RELEASE(p)  \
    do {                    \
        if (p) {            \
            (p)->release(); \
        }                   \
    } while (0)
#define CC_SAFE_RELEASE_NULL(p) \
    do {                        \
        if (p) {                \
            (p)->release();     \
            (p) = nullptr;      \
        }                       \
    } while (0)
#define CC_SAFE_RETAIN(p)  \
    do {                   \
        if (p) {           \
            (p)->retain(); \
        }                  \
    } while (0)
// A bare if, because a do-while wrapper would catch the break itself and the caller's loop would
// carry on.
#define CC_BREAK_IF(cond) \
    if (cond) break

// The last line has no semicolon; the place of use supplies it.
#define CC_DISALLOW_COPY_AND_ASSIGN(TypeName) \
    TypeName(const TypeName&) = delete;       \
    TypeName& operator=(const TypeName&) = delete

// Two-phase construction: construct, init, autorelease; nullptr when init fails.
#define CREATE_FUNC(__TYPE__)                           \
    static __TYPE__* create() {                         \
        __TYPE__* pRet = new (std::nothrow) __TYPE__(); \
        if (pRet && pRet->init()) {                     \
            pRet->autorelease();                        \
            return pRet;                                \
        }                                               \
        delete pRet;                                    \
        return nullptr;                                 \
    }

#define CC_UNUSED_PARAM(unusedparam) (void)(unusedparam)
