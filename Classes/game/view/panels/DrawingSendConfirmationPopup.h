#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"
#include "ui/Widget.h"

namespace cocos2d {
class Label;
}
class MessageSendEvent;
class Popup;

// The modal question after the done button: send the drawing now, with an optional comment typed in
// the text input dialog, or keep drawing. Send stores the comment raw in the local player's slot and
// posts "SubmitDrawingTest"; cancel posts "SendDrawingCancel".
class DrawingSendConfirmationPopup : public cocos2d::Layer, public IMenuCallback {
public:
    // The game records this popup writes to; unplugged there is no active game.
    struct Links {
        // True when a friend game or a random game is active.
        std::function<bool()> hasActiveGame;
        // Sets LastDrawComment in the local player's slot of the active game.
        std::function<void(const std::string&)> setLastDrawComment;
        // The opponent's user id in the active game, when its user record is found.
        std::function<std::optional<int64_t>()> opponentUserId;
        std::function<void(const std::string&)> setActiveGameId;
        // Whether the current board controller is the drawing turn's, and its brush reset.
        std::function<void()> reinitBrushTextures;
    };
    static Links& GetLinks();

    static DrawingSendConfirmationPopup* create();
    ~DrawingSendConfirmationPopup() override;

    bool init() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;
    void callbackfunc(MessageSendEvent* event);
    void SetCommentLabelText();
    // The out-of-ink dialog's completion: sends without a comment; needs no popup.
    static void SendDrawingForcefully(void* unused);

    const std::string& getComment() const { return comment; }
    int getCommentRowTag() const { return commentRowTag; }
    Popup* getPopupBuilder() const { return popup.get(); }
    cocos2d::Label* getCommentLabel() const { return commentLabel; }
    cocos2d::Node* getCancelButton() const { return cancelButton; }
    cocos2d::Node* getSendButton() const { return sendButton; }

private:
    cocos2d::Node* makeButtonNode();
    void onCancelTouch(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type);
    void onSendTouch(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type);

    int commentRowTag = 0;
    std::unique_ptr<Popup> popup;
    std::string comment;
    cocos2d::Label* commentLabel = nullptr;
    cocos2d::Node* cancelButton = nullptr;
    cocos2d::Node* sendButton = nullptr;
    // Two fingers lifted on send in one frame must send once.
    bool closing = false;
};
