/*
 * Bridges a GL context provider and the engine. pollEvents hands the view to the provider as its
 * listener; the callbacks filter touches for the current GL view, send typed text to the active
 * text field or else to the IME dispatcher, and turn keys into events. Responder changes switch
 * the provider's text input on or off and then post keyboard frames, converted from points to
 * design units. Sizes are kept in pixels in _size and in points in _frame, tied by
 * _contentScaleFactor. Both factories set the provider before anything else uses it, and it must
 * outlive the view.
 */
#include "platform/linux/GLSurfaceView.h"

#include <algorithm>
#include <new>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/IMEDispatcher.h"
#include "base/Log.h"
#include "platform/Application.h"
#include "platform/GLView.h"
#include "platform/linux/DisplayLink.h"
#include "platform/linux/GLViewImpl.h"
#include "platform/linux/TextFieldView.h"

NS_CC_BEGIN

namespace {

// The stand-in device: a phone held sideways, 960 x 640 pixels at one pixel per point.
constexpr float kMainScreenWidth = 960.0f;
constexpr float kMainScreenHeight = 640.0f;
// A phone keyboard in landscape covers about half the screen: 162 of 320 points.
constexpr float kKeyboardShare = 162.0f / 320.0f;
// How long the phone's keyboard takes to slide in or out.
constexpr float kKeyboardAnimationSeconds = 0.25f;
// The platform's small system font size, by which the caret stands above the keyboard.
constexpr int kSmallSystemFontSize = 12;

// The two depth formats attributesFor recognises; with another value, 0 included, the surface gets
// neither depth nor stencil bits.
constexpr GLenum kDepth24Stencil8 = 0x88F0;
constexpr GLenum kDepth16 = 0x81A5;

// Translates the view's settings into a context request. RGB565 asks for no alpha, and only the
// combined format asks for stencil: kDepth24Stencil8 gives 24 and 8 bits, kDepth16 gives 16 and 0.
// Fractions of the frame size are cut off, so a width of 960.7 requests 960.
GLContextAttributes attributesFor(const Rect& frame, GLSurfaceView::PixelFormat pixelFormat,
                                  GLenum depthFormat, const std::string& title) {
    GLContextAttributes attributes;
    if (pixelFormat == GLSurfaceView::PixelFormat::RGBA8) {
        attributes.redBits = attributes.greenBits = attributes.blueBits = attributes.alphaBits = 8;
    } else {
        attributes.redBits = 5;
        attributes.greenBits = 6;
        attributes.blueBits = 5;
        attributes.alphaBits = 0;
    }
    attributes.depthBits = depthFormat == kDepth24Stencil8 ? 24 : depthFormat == kDepth16 ? 16 : 0;
    attributes.stencilBits = depthFormat == kDepth24Stencil8 ? 8 : 0;
    attributes.width = static_cast<int>(frame.size.width);
    attributes.height = static_cast<int>(frame.size.height);
    attributes.title = title;
    return attributes;
}

GLView* currentGLView() {
    return Director::getInstance()->getOpenGLView();
}

// Maps Escape to the back key rather than to an escape key code, so screens that listen for back
// react to it. A value outside the listed keys falls through to KEY_NONE.
EventKeyboard::KeyCode keyCodeOf(GLKey key) {
    switch (key) {
        case GLKey::Backspace:
            return EventKeyboard::KeyCode::KEY_BACKSPACE;
        case GLKey::Return:
            return EventKeyboard::KeyCode::KEY_ENTER;
        case GLKey::Escape:
            return EventKeyboard::KeyCode::KEY_BACK;
        case GLKey::Left:
            return EventKeyboard::KeyCode::KEY_LEFT_ARROW;
        case GLKey::Right:
            return EventKeyboard::KeyCode::KEY_RIGHT_ARROW;
        case GLKey::Up:
            return EventKeyboard::KeyCode::KEY_UP_ARROW;
        case GLKey::Down:
            return EventKeyboard::KeyCode::KEY_DOWN_ARROW;
    }
    return EventKeyboard::KeyCode::KEY_NONE;
}

}  // namespace

Size GLSurfaceView::getMainScreenSize() {
    return Size(kMainScreenWidth, kMainScreenHeight);
}

// Makes the context first, so a failure there leaves no half-built view. If the view's allocation
// fails instead, the local unique_ptr releases the context on return. The caller gets an
// autoreleased view and must retain it to keep it past the current pool.
GLSurfaceView* GLSurfaceView::create(const Rect& frame, PixelFormat pixelFormat, GLenum depthFormat,
                                     bool preserveBackbuffer, bool multiSampling,
                                     unsigned int numberOfSamples, const std::string& title) {
    auto provider = GLContextProvider::create(attributesFor(frame, pixelFormat, depthFormat, title));
    if (!provider) {
        log("OpenGL ES 2.0 is required.");
        return nullptr;
    }
    auto* view = new (std::nothrow) GLSurfaceView();
    if (view == nullptr) return nullptr;
    view->_ownedProvider = std::move(provider);
    view->_pixelFormat = pixelFormat;
    view->_depthFormat = depthFormat;
    view->_preserveBackbuffer = preserveBackbuffer;
    view->_multiSampling = multiSampling;
    view->_requestedSamples = numberOfSamples;
    // The view uses the raw _provider pointer throughout; _ownedProvider only ties the context's
    // lifetime to the view, so it must be filled before this call.
    view->initWithProvider(view->_ownedProvider.get(), frame);
    view->autorelease();
    return view;
}

// Leaves _ownedProvider empty: the caller keeps ownership and must not destroy the provider before
// the view, whose destructor may still use it. The frame comes from the provider's own size, while
// the two formats are recorded here without being asked of the provider.
GLSurfaceView* GLSurfaceView::createWithProvider(GLContextProvider* provider) {
    if (provider == nullptr) return nullptr;
    auto* view = new (std::nothrow) GLSurfaceView();
    if (view == nullptr) return nullptr;
    view->_pixelFormat = PixelFormat::RGBA8;
    view->_depthFormat = kDepth24Stencil8;
    view->initWithProvider(provider, Rect(0, 0, static_cast<float>(provider->getFrameWidth()),
                                          static_cast<float>(provider->getFrameHeight())));
    view->autorelease();
    return view;
}

// Takes the surface size from the provider, not from the frame, since the surface actually made
// may differ from the one requested. _originalRect remembers the resting place to which the view
// returns after sliding for the keyboard. The result tells whether the context could be made
// current.
bool GLSurfaceView::initWithProvider(GLContextProvider* provider, const Rect& frame) {
    _provider = provider;
    _isUseUITextField = true;
    _markedText.clear();
    _frame = frame;
    _originalRect = frame;
    _hasKeyboardShowNotification = false;
    _size =
        Size(static_cast<float>(provider->getFrameWidth()), static_cast<float>(provider->getFrameHeight()));
    // Text input stays off until a text field asks for the keyboard.
    provider->setTextInputActive(false);
    return makeCurrent();
}

GLSurfaceView::~GLSurfaceView() {
    // Cleared before the fields go, so that removing the active one does not enter the resign path
    // and post keyboard notifications from a view being destroyed.
    _textFieldResponder = nullptr;
    // Walks a copy, because removing a field erases it from _subviews and would invalidate
    // iterators of the list itself.
    for (TextFieldView* field : std::vector<TextFieldView*>(_subviews)) field->removeFromSuperview();
    if (_provider && _firstResponder) _provider->setTextInputActive(false);
}

int GLSurfaceView::getWidth() const {
    return static_cast<int>(_size.width);
}

int GLSurfaceView::getHeight() const {
    return static_cast<int>(_size.height);
}

// The factor is pixels per point: a 960-pixel surface at factor 2 gives a frame 480 points wide.
// Zero and negative factors are ignored, which keeps the divisions here and in the touch
// conversion valid. _originalRect gets the new size too, because the keyboard slide rebuilds
// _frame from it.
void GLSurfaceView::setContentScaleFactor(float scaleFactor) {
    if (scaleFactor <= 0) return;
    _contentScaleFactor = scaleFactor;
    _frame.size = Size(_size.width / scaleFactor, _size.height / scaleFactor);
    _originalRect.size = _frame.size;
}

bool GLSurfaceView::makeCurrent() {
    return _provider->makeCurrent();
}

void GLSurfaceView::swapBuffers() {
    _provider->swapBuffers();
}

void GLSurfaceView::pollEvents() {
    _provider->pollEvents(*this);
}

// Reads the new pixel size back from the provider, so the provider must already know it when this
// runs. Both sizes are updated before the GL view is told, so it sees current values.
void GLSurfaceView::layoutSubviews() {
    _size =
        Size(static_cast<float>(_provider->getFrameWidth()), static_cast<float>(_provider->getFrameHeight()));
    _frame.size = Size(_size.width / _contentScaleFactor, _size.height / _contentScaleFactor);
    auto* glView = dynamic_cast<GLViewImpl*>(currentGLView());
    // Another view may be the one the director draws to; a resize here must not disturb that one.
    if (glView && glView->getEAGLView() == this) glView->surfaceDidResize();
}

// --- Touches ---

bool GLSurfaceView::acceptsTouch(intptr_t id, bool began) {
    if (_multipleTouchEnabled) return true;
    // With multiple touch off, the first finger down holds the slot until it ends. If finger 3 is
    // down and 5 follows, 5 is rejected; once 3 lifts, later moves of 5 are still rejected,
    // because only a beginning touch can claim the free slot.
    if (_hasActiveTouch) return id == _activeTouchId;
    if (!began) return false;
    _hasActiveTouch = true;
    _activeTouchId = id;
    return true;
}

// Frees the single-touch slot, but only for the finger that holds it; the end of a rejected finger
// changes nothing.
void GLSurfaceView::forgetTouch(intptr_t id) {
    if (_hasActiveTouch && id == _activeTouchId) _hasActiveTouch = false;
}

// Filters one platform report into fixed arrays, packing the accepted touches together so that
// indices in the result may differ from those in the input. The loop stops once the arrays are
// full.
GLSurfaceView::TouchReport GLSurfaceView::collectTouches(int count, const intptr_t ids[], const float xs[],
                                                         const float ys[], TouchPhase phase) {
    TouchReport report;
    for (int i = 0; i < count && report.count < kMaxTouchesPerReport; ++i) {
        if (!acceptsTouch(ids[i], phase == TouchPhase::Began)) continue;
        // Acceptance has to come first: releasing the slot earlier would make acceptsTouch reject
        // the very touch that is ending, and the engine would never hear of its end.
        if (phase == TouchPhase::Ending) forgetTouch(ids[i]);
        report.ids[report.count] = ids[i];
        report.xs[report.count] = xs[i];
        report.ys[report.count] = ys[i];
        ++report.count;
    }
    return report;
}

void GLSurfaceView::touchesBegan(int count, const intptr_t ids[], const float xs[], const float ys[]) {
    // Runs on the unfiltered report and before the engine hears of the touch, so editing is
    // finished by the time a screen reacts. The touch is not swallowed; it still goes on to the GL
    // view.
    resignTextFieldOutside(count, xs, ys);
    TouchReport report = collectTouches(count, ids, xs, ys, TouchPhase::Began);
    GLView* glView = currentGLView();
    if (report.count > 0 && glView)
        glView->handleTouchesBegin(report.count, report.ids, report.xs, report.ys);
}

void GLSurfaceView::touchesMoved(int count, const intptr_t ids[], const float xs[], const float ys[]) {
    TouchReport report = collectTouches(count, ids, xs, ys, TouchPhase::Moved);
    // No pressure is reported on this platform.
    float forces[kMaxTouchesPerReport] = {};
    float maxForces[kMaxTouchesPerReport] = {};
    GLView* glView = currentGLView();
    if (report.count > 0 && glView) {
        glView->handleTouchesMove(report.count, report.ids, report.xs, report.ys, forces, maxForces);
    }
}

void GLSurfaceView::touchesEnded(int count, const intptr_t ids[], const float xs[], const float ys[]) {
    // The report is collected even when there is no GL view, so that the single-touch slot is
    // released all the same.
    TouchReport report = collectTouches(count, ids, xs, ys, TouchPhase::Ending);
    GLView* glView = currentGLView();
    if (report.count > 0 && glView) glView->handleTouchesEnd(report.count, report.ids, report.xs, report.ys);
}

void GLSurfaceView::touchesCancelled(int count, const intptr_t ids[], const float xs[], const float ys[]) {
    // A cancelled touch uses the same phase as an ended one, since either way the finger gives up
    // its slot; only the engine call differs.
    TouchReport report = collectTouches(count, ids, xs, ys, TouchPhase::Ending);
    GLView* glView = currentGLView();
    if (report.count > 0 && glView)
        glView->handleTouchesCancel(report.count, report.ids, report.xs, report.ys);
}

void GLSurfaceView::onTouchBegan(intptr_t id, float x, float y) {
    touchesBegan(1, &id, &x, &y);
}

void GLSurfaceView::onTouchMoved(intptr_t id, float x, float y) {
    touchesMoved(1, &id, &x, &y);
}

void GLSurfaceView::onTouchEnded(intptr_t id, float x, float y) {
    touchesEnded(1, &id, &x, &y);
}

void GLSurfaceView::onTouchCancelled(intptr_t id, float x, float y) {
    touchesCancelled(1, &id, &x, &y);
}

// --- Text input ---

bool GLSurfaceView::canBecomeFirstResponder() {
    _markedText.clear();
    return !_isUseUITextField;
}

bool GLSurfaceView::becomeFirstResponder() {
    // Must precede the check below, which answers no while this flag is set.
    _isUseUITextField = false;
    if (!canBecomeFirstResponder()) return false;
    // A repeated request succeeds without posting the show notifications a second time.
    if (_firstResponder) return true;
    _firstResponder = true;
    _provider->setTextInputActive(true);
    postKeyboardShowOrHide(true);
    return true;
}

bool GLSurfaceView::resignFirstResponder() {
    // Set even when the view was not first responder, so that canBecomeFirstResponder answers no
    // until becomeFirstResponder is called again.
    _isUseUITextField = true;
    if (!_firstResponder) return true;
    _firstResponder = false;
    _provider->setTextInputActive(false);
    postKeyboardShowOrHide(false);
    return true;
}

// Committed text ends any composition, so the marked text goes first. An active text field takes
// the text alone; the IME dispatcher then hears nothing. The length passed on counts bytes, not
// characters.
void GLSurfaceView::insertText(const std::string& text) {
    _markedText.clear();
    if (_textFieldResponder) {
        _textFieldResponder->insertText(text);
        return;
    }
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
}

void GLSurfaceView::deleteBackward() {
    _markedText.clear();
    if (_textFieldResponder) {
        _textFieldResponder->deleteBackward();
        return;
    }
    IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
}

// Composition text reaches only a text field. Without one it is just kept here for getMarkedText,
// and the IME dispatcher gets the text once it is committed.
void GLSurfaceView::setMarkedText(const std::string& text) {
    _markedText = text;
    if (_textFieldResponder) _textFieldResponder->setMarkedText(text);
}

// --- Text fields ---

void GLSurfaceView::addSubview(TextFieldView* field) {
    // Adding a field twice is a no-op, so the list holds no duplicates. A field belonging to
    // another view is detached from it first.
    if (!field || field->_superview == this) return;
    field->removeFromSuperview();
    field->_superview = this;
    _subviews.push_back(field);
}

void GLSurfaceView::removeSubview(TextFieldView* field) {
    auto position = std::find(_subviews.begin(), _subviews.end(), field);
    if (position == _subviews.end()) return;
    _subviews.erase(position);
    // A field taken away while it has the keyboard gives it up without asking its delegate.
    if (_textFieldResponder == field) textFieldDidResignFirstResponder(field, false);
    if (field->_superview == this) field->_superview = nullptr;
}

// Moves the keyboard to a field. If text input is already on, whether for the view or for another
// field, no notifications are posted, since the keyboard does not move.
void GLSurfaceView::textFieldDidBecomeFirstResponder(TextFieldView* field) {
    _textFieldResponder = field;
    // The view itself stops taking text; the keyboard it showed stays up for the field.
    _firstResponder = false;
    _isUseUITextField = true;
    if (_provider->isTextInputActive()) return;
    _provider->setTextInputActive(true);
    postKeyboardShowOrHide(true);
}

void GLSurfaceView::textFieldDidResignFirstResponder(TextFieldView* field, bool keepKeyboard) {
    // A field that has already lost the keyboard to another may resign late; ignoring it keeps the
    // keyboard up for the new holder.
    if (_textFieldResponder != field) return;
    _textFieldResponder = nullptr;
    if (keepKeyboard || !_provider->isTextInputActive()) return;
    _provider->setTextInputActive(false);
    postKeyboardShowOrHide(false);
}

void GLSurfaceView::resignTextFieldOutside(int count, const float xs[], const float ys[]) {
    // Resigning can clear _textFieldResponder, so it is tested again before each touch. Touches
    // come in pixels and field frames are in points: at factor 2, a touch at x 300 is compared as
    // 150.
    for (int i = 0; i < count && _textFieldResponder; ++i) {
        const Vec2 point(xs[i] / _contentScaleFactor, ys[i] / _contentScaleFactor);
        if (!_textFieldResponder->getFrame().containsPoint(point)) _textFieldResponder->resignFirstResponder();
    }
}

void GLSurfaceView::onTextInserted(const std::string& utf8) {
    insertText(utf8);
}

void GLSurfaceView::onTextEditing(const std::string& utf8) {
    setMarkedText(utf8);
}

void GLSurfaceView::onDeleteBackward() {
    deleteBackward();
}

void GLSurfaceView::onKey(GLKey key, bool pressed) {
    // The press that closes the keyboard sets a flag so that the matching release is swallowed
    // below. Otherwise a screen that acts on the release of back would leave right after the
    // keyboard closed.
    if (key == GLKey::Escape && pressed && _textFieldResponder != nullptr) {
        _backKeyClosedKeyboard = true;
        _textFieldResponder->resignFirstResponder();
        return;
    }
    if (key == GLKey::Escape && !pressed && _backKeyClosedKeyboard) {
        _backKeyClosedKeyboard = false;
        return;
    }
    // The event lives on the stack, so it is valid only during the dispatch; a listener must not
    // keep its address.
    EventKeyboard event(keyCodeOf(key), pressed);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

// Only records the request; whoever runs the main loop learns of it through windowShouldClose.
void GLSurfaceView::onWindowClose() {
    _closeRequested = true;
}

// The reported size is not used, because layoutSubviews asks the provider.
void GLSurfaceView::onWindowResized(int /*widthPixels*/, int /*heightPixels*/) {
    layoutSubviews();
}

void GLSurfaceView::onWillResignActive() {
    // Without a display link there are no ticks to pause, so the event is dropped.
    if (DisplayLink::exists()) DisplayLink::getInstance()->appDidBecomeInactive();
}

void GLSurfaceView::onDidEnterBackground() {
    if (Application* application = Application::getInstance()) application->applicationDidEnterBackground();
}

void GLSurfaceView::onWillEnterForeground() {
    if (Application* application = Application::getInstance()) application->applicationWillEnterForeground();
}

void GLSurfaceView::onDidBecomeActive() {
    if (DisplayLink::exists()) DisplayLink::getInstance()->appDidBecomeActive();
}

// --- Keyboard ---

void GLSurfaceView::postKeyboardShowOrHide(bool show) {
    // The keyboard of this platform is drawn by nobody: its frames are those a phone keyboard would
    // have, rising from below the bottom edge of the view to cover its lower part.
    const float width = _frame.size.width;
    const float height = _frame.size.height;
    // A height set by the caller wins; zero or less means the default share. For a view 640 points
    // high that is 640 x 162 / 320 = 324, so the shown frame starts at y 316 and the hidden one at
    // y 640, just below the edge.
    const float keyboardHeight = _keyboardHeight > 0 ? _keyboardHeight : height * kKeyboardShare;
    const Rect hidden(0, height, width, keyboardHeight);
    const Rect shown(0, height - keyboardHeight, width, keyboardHeight);
    if (show) {
        onKeyboardNotification(KeyboardNotification::WILL_SHOW, hidden, shown, kKeyboardAnimationSeconds);
        onKeyboardNotification(KeyboardNotification::DID_SHOW, hidden, shown, kKeyboardAnimationSeconds);
    } else {
        onKeyboardNotification(KeyboardNotification::WILL_HIDE, shown, hidden, kKeyboardAnimationSeconds);
        onKeyboardNotification(KeyboardNotification::DID_HIDE, shown, hidden, kKeyboardAnimationSeconds);
    }
}

// Converts both frames in a fixed order, flip, then pixels, then design units, because each step
// expects the units left by the one before. The parameters stay untouched, since the show case
// stores them unconverted for a later repeat.
void GLSurfaceView::onKeyboardNotification(KeyboardNotification type, const Rect& beginFrame,
                                           const Rect& endFrame, float duration) {
    Rect begin = beginFrame;
    Rect end = endFrame;
    const Size viewSize = _frame.size;

    // Into GL orientation: y grows upwards from the bottom edge of the view.
    begin.origin.y = viewSize.height - begin.origin.y - begin.size.height;
    end.origin.y = viewSize.height - end.origin.y - end.size.height;

    // Points to pixels.
    for (Rect* rect : {&begin, &end}) {
        rect->origin.x *= _contentScaleFactor;
        rect->origin.y *= _contentScaleFactor;
        rect->size.width *= _contentScaleFactor;
        rect->size.height *= _contentScaleFactor;
    }

    GLView* glView = currentGLView();
    if (glView) {
        // Policy "no border" may crop the design area below the frame: the keyboard then covers
        // more of the design area than of the frame.
        const float viewportY = glView->getViewPortRect().origin.y;
        if (viewportY < 0) {
            // For a show with viewportY -100, the hidden frame goes from y -324, height 324, to y
            // -424, height 424, so its top edge stays at 0. The shown frame keeps y 0 and grows to
            // 424. This must happen before the division, as the viewport is in pixels.
            begin.origin.y += viewportY;
            begin.size.height -= viewportY;
            end.size.height -= viewportY;
        }
        // Pixels to design units.
        const float scaleX = glView->getScaleX();
        const float scaleY = glView->getScaleY();
        for (Rect* rect : {&begin, &end}) {
            rect->origin.x /= scaleX;
            rect->origin.y /= scaleY;
            rect->size.width /= scaleX;
            rect->size.height /= scaleY;
        }
    }

    IMEKeyboardNotificationInfo info;
    info.begin = begin;
    info.end = end;
    info.duration = duration;

    IMEDispatcher* ime = IMEDispatcher::sharedDispatcher();
    switch (type) {
        case KeyboardNotification::WILL_SHOW:
            // Stored in view points, so a repeat is converted again with whatever scale and
            // viewport hold at that time. In a repeat the parameters refer to these same members,
            // and the assignments change nothing.
            _hasKeyboardShowNotification = true;
            _keyboardShowBegin = beginFrame;
            _keyboardShowEnd = endFrame;
            _keyboardShowDuration = duration;
            ime->dispatchKeyboardWillShow(info);
            break;
        case KeyboardNotification::DID_SHOW:
            // Listeners run before the caret and _keyboardShown are updated, so during this call
            // isKeyboardShown still gives its earlier answer.
            ime->dispatchKeyboardDidShow(info);
            _caretRect = end;
            _caretRect.origin.y =
                viewSize.height - (_caretRect.origin.y + _caretRect.size.height + kSmallSystemFontSize);
            _caretRect.size.height = 0;
            _keyboardShown = true;
            break;
        case KeyboardNotification::WILL_HIDE:
            ime->dispatchKeyboardWillHide(info);
            break;
        case KeyboardNotification::DID_HIDE:
            // The caret is reset before listeners run, but _keyboardShown only afterwards, so a
            // listener asking during the dispatch is still told the keyboard is shown.
            _caretRect = Rect::ZERO;
            ime->dispatchKeyboardDidHide(info);
            _keyboardShown = false;
            break;
    }
}

void GLSurfaceView::doAnimationWhenKeyboardMoveWithDuration(float /*duration*/, float distance) {
    GLView* glView = currentGLView();
    const float scaleY = glView ? glView->getScaleY() : 1.0f;
    // Design units to points. The view slides at once: there is no animation on this platform.
    const float points = std::max(distance, 0.0f) * scaleY / _contentScaleFactor;
    // Computed from _originalRect, not from the current frame, so repeated calls do not add up and
    // a distance of 0 restores the resting place. A distance of 100 at scale 0.5 and factor 1 puts
    // the view 50 points above it.
    _frame = Rect(_originalRect.origin.x, _originalRect.origin.y - points, _originalRect.size.width,
                  _originalRect.size.height);
}

// Does nothing before the first show, when no frames are stored. Only the "will show" step is
// repeated, giving the new edit box the frames it needs to make room, with no second "did show".
void GLSurfaceView::doAnimationWhenAnotherEditBeClicked() {
    if (!_hasKeyboardShowNotification) return;
    onKeyboardNotification(KeyboardNotification::WILL_SHOW, _keyboardShowBegin, _keyboardShowEnd,
                           _keyboardShowDuration);
}

NS_CC_END
