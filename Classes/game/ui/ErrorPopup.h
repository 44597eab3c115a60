#pragma once

#include <deque>
#include <functional>
#include <string>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class Popup;

namespace cocos2d {
class Scene;
}

// The dialog's look: the standard one, or a lower, non-modal one with title and message in one header.
enum EP_PopupType : int {
    EP_Standard = 0,
    EP_NonModalLow = 1,
};

// A request waiting for the dialog on screen to close. It keeps no look: it is shown standard.
struct EP_PendingItem {
    std::string key;
    std::function<void(void*)> completion;
};

// The game's one error dialog: title, message and button texts of a dotted key, over a shade that takes
// every touch. One dialog shows at a time; later requests wait in order. The completion runs when the
// player taps the button, before the next request shows.
class ErrorPopup : public cocos2d::Layer, public IMenuCallback {
public:
    static void ShowErrorMessage(std::string key, std::function<void(void*)> completion = nullptr,
                                 EP_PopupType type = EP_Standard);
    // For failures the backend reported.
    static void ShowServerErrorMessage(std::string key, std::function<void(void*)> completion);
    // Builds a dialog without adding it anywhere; null when init fails.
    static ErrorPopup* create(std::string key, std::function<void(void*)> completion, EP_PopupType type);

    using cocos2d::Layer::init;
    virtual bool init(std::string key, std::function<void(void*)> completion);
    // Only the button row closes the dialog.
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    // A dialog discarded without its button (its scene replaced, or removed by another screen) lets the
    // next request show; its completion does not run.
    void cleanup() override;

    Popup* GetBuilder() const { return m_builder; }
    static bool IsShowing() { return isVisible; }
    static size_t PendingCount() { return pendingList.size(); }
    // Forgets every waiting request and the shown flag: a fresh start for a new session of the queue.
    static void ResetQueue();

protected:
    ErrorPopup() = default;
    ~ErrorPopup() override;

    // Completion, removal, and the next request.
    void Close();
    static void ShowNextPending();
    static bool ShowNow(std::string key, std::function<void(void*)> completion, EP_PopupType type);
    static cocos2d::Scene* TargetScene();
    // Adds the dialog to the scene that is about to run, else to the running one, and lets it hold the
    // shown flag; false when there is no scene.
    bool Present();
    // Gives the shown flag up, once; the next request shows on the next frame's scene.
    void Discard();

    int m_buttonTag = 0;
    Popup* m_builder = nullptr;
    std::function<void(void*)> m_completion;
    EP_PopupType m_type = EP_Standard;
    // Set once the dialog has been added to a scene: only such a dialog holds the shown flag.
    bool m_presented = false;
    // Set once the dialog has been answered or discarded, so that it frees the queue only once.
    bool m_done = false;

    static bool isVisible;
    static std::deque<EP_PendingItem> pendingList;

private:
    void AddStandardRows(const std::string& title, const std::string& message, const std::string& button);
    void AddLowRows(const std::string& title, const std::string& message, const std::string& button);
    void AddShade();
};
