#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/IMEDelegate.h"
#include "base/Ref.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "platform/linux/GLContextProvider.h"

NS_CC_BEGIN

class TextFieldView;

// The native view of the Linux build, standing in for the phone's GL surface view: it carries the
// OpenGL ES 2.0 surface (a window, or a frame buffer object when there is no display), presents each
// frame, hands touches to the engine's GL view in frame pixels, is the text-input responder that feeds
// the IME dispatcher, and turns showing and hiding its keyboard into keyboard notifications in design
// units. The window or the
// headless backend behind it is a GLContextProvider; the mouse acts as one finger.
class GLSurfaceView : public Ref, public GLInputListener {
public:
    // Colour formats of the surface.
    enum class PixelFormat { RGB565, RGBA8 };
    // The platform reports at most this many touches at once; further ones in a report are dropped.
    static constexpr int kMaxTouchesPerReport = 10;
    // Notifications of the on-screen keyboard, in the order of one show and one hide.
    enum class KeyboardNotification { WILL_SHOW, DID_SHOW, WILL_HIDE, DID_HIDE };

    // The screen a full-screen view covers, in points.
    static Size getMainScreenSize();

    // A view with a context of its own: a window when a display exists, else headless (the backend
    // choice of GLContextProvider::create). Autoreleased; nullptr when no context can be made.
    static GLSurfaceView* create(const Rect& frame, PixelFormat pixelFormat = PixelFormat::RGB565,
                                 GLenum depthFormat = 0, bool preserveBackbuffer = false,
                                 bool multiSampling = false, unsigned int numberOfSamples = 0,
                                 const std::string& title = "cocos2d");
    // A view over a context someone else keeps (the shared context of the tests). Autoreleased.
    static GLSurfaceView* createWithProvider(GLContextProvider* provider);

    ~GLSurfaceView() override;

    GLContextProvider* getProvider() const { return _provider; }
    // Surface size in pixels.
    int getWidth() const;
    int getHeight() const;
    const Size& getSurfaceSize() const { return _size; }
    PixelFormat getPixelFormat() const { return _pixelFormat; }
    GLenum getDepthFormat() const { return _depthFormat; }
    bool isMultiSampling() const { return _multiSampling; }
    float getContentScaleFactor() const { return _contentScaleFactor; }
    // Points per pixel change: the view's frame (in points) follows.
    void setContentScaleFactor(float scaleFactor);
    const Rect& getFrame() const { return _frame; }

    bool makeCurrent();
    void swapBuffers();
    // Delivers what the window reported since the last call: touches to the GL view, text to the
    // IME dispatcher.
    void pollEvents();
    // The surface changed size: the GL view follows.
    void layoutSubviews();
    bool windowShouldClose() const { return _closeRequested; }

    // With multiple touch off, only one finger at a time is reported.
    void setMultipleTouchEnabled(bool enabled) { _multipleTouchEnabled = enabled; }
    bool isMultipleTouchEnabled() const { return _multipleTouchEnabled; }

    // Touch reports in frame pixels, as the platform gives them.
    void touchesBegan(int count, const intptr_t ids[], const float xs[], const float ys[]);
    void touchesMoved(int count, const intptr_t ids[], const float xs[], const float ys[]);
    void touchesEnded(int count, const intptr_t ids[], const float xs[], const float ys[]);
    void touchesCancelled(int count, const intptr_t ids[], const float xs[], const float ys[]);

    // --- Text-input responder ---
    bool canBecomeFirstResponder();
    // Shows the keyboard: text input starts and the show notifications are posted.
    bool becomeFirstResponder();
    // Hides the keyboard: text input stops and the hide notifications are posted.
    bool resignFirstResponder();
    bool isFirstResponder() const { return _firstResponder; }
    void insertText(const std::string& text);
    void deleteBackward();
    void setMarkedText(const std::string& text);
    const std::string& getMarkedText() const { return _markedText; }
    bool hasText() const { return false; }

    // --- Text fields over the view ---
    // A text field lies over the view while it is edited. The one that is first responder takes the
    // typed text instead of the IME dispatcher; a touch that begins outside it makes it resign.
    void addSubview(TextFieldView* field);
    void removeSubview(TextFieldView* field);
    TextFieldView* getTextFieldResponder() const { return _textFieldResponder; }
    // From the field itself: the keyboard shows unless it is up already.
    void textFieldDidBecomeFirstResponder(TextFieldView* field);
    // From the field itself: the keyboard hides unless another field takes it over.
    void textFieldDidResignFirstResponder(TextFieldView* field, bool keepKeyboard);

    // --- Keyboard ---
    bool isKeyboardShown() const { return _keyboardShown; }
    const Rect& getCaretRect() const { return _caretRect; }
    // The keyboard's height in points (a phone keyboard's share of the screen by default).
    void setKeyboardHeight(float points) { _keyboardHeight = points; }
    float getKeyboardHeight() const { return _keyboardHeight; }
    // A keyboard notification with the keyboard's begin and end frames in view points (origin top
    // left): converted into design units and dispatched.
    void onKeyboardNotification(KeyboardNotification type, const Rect& beginFrame, const Rect& endFrame,
                                float duration);
    // Slides the view up by a distance in design units so that an edit box stays clear of the
    // keyboard; 0 (or less) slides it back.
    void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance);
    // Posts the last show notification again, for an edit box that takes over the keyboard.
    void doAnimationWhenAnotherEditBeClicked();

    // --- GLInputListener ---
    void onTouchBegan(intptr_t id, float x, float y) override;
    void onTouchMoved(intptr_t id, float x, float y) override;
    void onTouchEnded(intptr_t id, float x, float y) override;
    void onTouchCancelled(intptr_t id, float x, float y) override;
    void onTextInserted(const std::string& utf8) override;
    void onTextEditing(const std::string& utf8) override;
    void onDeleteBackward() override;
    // Keys reach the engine as keyboard events; Escape is the phone's back key. While a text field has
    // the keyboard, back puts the keyboard away instead, as on the phone, and the screen hears nothing.
    void onKey(GLKey key, bool pressed) override;
    void onWindowClose() override;
    void onWindowResized(int widthPixels, int heightPixels) override;
    // The lifecycle goes to the display link (ticks stop while inactive) and to the application.
    void onWillResignActive() override;
    void onDidEnterBackground() override;
    void onWillEnterForeground() override;
    void onDidBecomeActive() override;

protected:
    GLSurfaceView() = default;
    bool initWithProvider(GLContextProvider* provider, const Rect& frame);

    // With multiple touch off, whether a finger may be reported (the first one down).
    bool acceptsTouch(intptr_t id, bool began);
    void forgetTouch(intptr_t id);

    enum class TouchPhase { Began, Moved, Ending };
    // The touches of one platform report that this view passes on, at most kMaxTouchesPerReport.
    struct TouchReport {
        intptr_t ids[kMaxTouchesPerReport];
        float xs[kMaxTouchesPerReport];
        float ys[kMaxTouchesPerReport];
        int count = 0;
    };
    TouchReport collectTouches(int count, const intptr_t ids[], const float xs[], const float ys[],
                               TouchPhase phase);
    void postKeyboardShowOrHide(bool show);
    // A touch beginning outside the field that has the keyboard ends its editing.
    void resignTextFieldOutside(int count, const float xs[], const float ys[]);

    std::unique_ptr<GLContextProvider> _ownedProvider;
    GLContextProvider* _provider = nullptr;
    PixelFormat _pixelFormat = PixelFormat::RGB565;
    GLenum _depthFormat = 0;
    bool _preserveBackbuffer = false;
    Size _size;
    bool _multiSampling = false;
    unsigned int _requestedSamples = 0;
    bool _isUseUITextField = true;
    std::string _markedText;
    Rect _caretRect;
    Rect _frame;
    Rect _originalRect;
    bool _hasKeyboardShowNotification = false;
    Rect _keyboardShowBegin;
    Rect _keyboardShowEnd;
    float _keyboardShowDuration = 0.0f;
    bool _keyboardShown = false;
    bool _firstResponder = false;
    float _contentScaleFactor = 1.0f;
    float _keyboardHeight = 0.0f;
    bool _multipleTouchEnabled = true;
    bool _hasActiveTouch = false;
    intptr_t _activeTouchId = 0;
    bool _closeRequested = false;
    // The back key's press put the keyboard away: its release goes nowhere either.
    bool _backKeyClosedKeyboard = false;
    // Not retained: a field leaves this list when it is destroyed.
    std::vector<TextFieldView*> _subviews;
    TextFieldView* _textFieldResponder = nullptr;
};

NS_CC_END
