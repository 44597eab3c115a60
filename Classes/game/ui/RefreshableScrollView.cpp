/*
 * Turns a long downward pull into a request for a game refresh and holds the content there until
 * an end comes. Scroll steps measure the pull and prepare the header, and the release either
 * bounces back as usual or fires the start event. The end event or a timer then clears the
 * refreshing flag and lets the content spring back. The timer's window is opened by the first
 * scroll step while none is open, so its time runs from that step and not from the request.
 */
#include "game/ui/RefreshableScrollView.h"

#include <new>
#include <string>

#include "EventManager.h"
#include "GameRefreshEndEvent.h"
#include "GameRefreshStartEvent.h"
#include "LocalizationManager.h"
#include "game/ui/RefreshMenu.h"

namespace {

// A copy: an unknown key comes back as the very text passed in.
std::string text(const std::string& key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

}  // namespace

RefreshableScrollView* RefreshableScrollView::create(float headerY) {
    auto* view = new (std::nothrow) RefreshableScrollView();
    if (view == nullptr) return nullptr;
    if (!view->init(headerY)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

RefreshableScrollView::~RefreshableScrollView() {
    // The event manager was given this object's address, so a registration must not outlive the
    // view.
    if (subscribed)
        EventManager::GetInstance()->UnRegisterForEvent(this, &RefreshableScrollView::callbackfunc);
}

bool RefreshableScrollView::init(float headerY) {
    const bool initialised = cocos2d::ui::ScrollView::init();
    header = RefreshMenu::create();
    if (header != nullptr) {
        getInnerContainer()->addChild(header);
        header->setPositionY(headerY);
    }
    windowOpen = false;
    EventManager::GetInstance()->RegisterForEvent(this, &RefreshableScrollView::callbackfunc);
    subscribed = true;
    firstWindow = true;
    return initialised;
}

void RefreshableScrollView::setInnerContainerSize(const cocos2d::Size& size) {
    // Done before the size comparison, so the header is placed even when the size is unchanged.
    // For content 600 high it stands at 605, above the top edge, where only a pull brings it into
    // view.
    if (header != nullptr) header->setPositionY(size.height + kHeaderGap);
    if (size.equals(lastInnerSize)) return;
    cocos2d::ui::ScrollView::setInnerContainerSize(size);
    lastInnerSize = size;
}

float RefreshableScrollView::pulledBy() {
    // Positive when the top of the content has been drawn below the top of the view, zero while
    // the content fills it.
    return getHowMuchOutOfBoundary(cocos2d::Vec2::ZERO).y;
}

void RefreshableScrollView::scrollChildren(const cocos2d::Vec2& deltaMove) {
    const float pulled = pulledBy();
    // The pull is measured before this step's move. Past 48 the step moves nothing, which holds
    // the content near the threshold.
    if (pulled > kPullThreshold) {
        if (header != nullptr) {
            header->RotateArrowUp();
            header->SetText(text("refresh_slider.release").c_str());
        }
    } else {
        cocos2d::ui::ScrollView::scrollChildren(deltaMove);
    }
    // One large step can carry the pull from below 48 to beyond 57.6, and such a pull springs back
    // at once. The base method is named because the override would start a refresh at this
    // distance.
    if (pulled > kSpringBackPull) cocos2d::ui::ScrollView::startBounceBackIfNeeded();
    if (!windowOpen) openWindow();
}

void RefreshableScrollView::openWindow() {
    windowOpen = true;
    const float delay = firstWindow ? kFirstWindowSeconds : kLaterWindowSeconds;
    firstWindow = false;
    scheduleOnce(CC_SCHEDULE_SELECTOR(RefreshableScrollView::onCloseRefreshWindow), delay);
}

bool RefreshableScrollView::startBounceBackIfNeeded() {
    if (pulledBy() <= kPullThreshold) return cocos2d::ui::ScrollView::startBounceBackIfNeeded();
    // The list stays pulled while its refresh runs: a finger lifted from it meanwhile asks for none more.
    if (refreshing) return true;
    // Set before the event is fired: a listener that ends the refresh at once clears the flag, and
    // setting it afterwards would leave it stuck.
    refreshing = true;
    if (header != nullptr) {
        header->HideArrow();
        header->ShowSpinner();
        header->SetText(text("refresh_slider.updating").c_str());
    }
    GameRefreshStartEvent event;
    EventManager::GetInstance()->FireEvent(&event);
    return true;
}

void RefreshableScrollView::callbackfunc(GameRefreshEndEvent* event) {
    if (event == nullptr) return;
    refreshing = false;
    if (header != nullptr) {
        header->RotateArrowDown();
        header->SetText(text("refresh_slider.pull").c_str());
        header->HideSpinner();
        header->ShowArrow();
    }
    cocos2d::ui::ScrollView::startBounceBackIfNeeded();
    if (!windowOpen) return;
    windowOpen = false;
    // A timer left running would cut short the next window.
    unschedule(CC_SCHEDULE_SELECTOR(RefreshableScrollView::onCloseRefreshWindow));
}

void RefreshableScrollView::onCloseRefreshWindow(float) {
    refreshing = false;
    cocos2d::ui::ScrollView::startBounceBackIfNeeded();
    windowOpen = false;
}
