#pragma once

#include "2d/Layer.h"
#include "2d/Sprite.h"

namespace cocos2d::ui {
class ImageView;
}
class CustomButton;
class PalletteColorChangeEvent;
class SizeSelectPanel;
class ToolTrashNotifyEvent;

// The strip of drawing tools along the bottom of the drawing board: pencil (with a dot of the pen
// colour), eraser, undo, trash and done. It reaches the canvas only through typed events and named
// notifications, and opens the trash menu and the send confirmation over the running scene.
class DrawControlPanel : public cocos2d::Layer {
public:
    static constexpr int kSendConfirmationZOrder = 5;
    static constexpr int kSendConfirmationTag = 10;

    static DrawControlPanel* create();
    ~DrawControlPanel() override;

    bool init() override;
    void ShowPanels(bool pencilSizesVisible, bool eraserSizesVisible);
    // 0 or less leaves that column as it is.
    void setPenSizes(int pencilSize, int eraserSize);
    void setInputEnable(bool enable) { inputEnable = enable; }

    void pencilButtonCallback(cocos2d::Ref* sender);
    void eraserButtonCallback(cocos2d::Ref* sender);
    void undoButtonCallback(cocos2d::Ref* sender);
    void trashButtonCallback(cocos2d::Ref* sender);
    void doneButtonCallback(cocos2d::Ref* sender);

    void callbackfunc(PalletteColorChangeEvent* event);
    void callbackfunc(ToolTrashNotifyEvent* event);
    void onPenUp(cocos2d::Ref* sender);
    void onSendDrawingCancel(cocos2d::Ref* sender);

    SizeSelectPanel* getPencilSizePanel() const { return pencilSizePanel; }
    SizeSelectPanel* getEraserSizePanel() const { return eraserSizePanel; }
    cocos2d::ui::ImageView* getEraserFrame() const { return eraserFrame; }
    CustomButton* getPencilButton() const { return pencilButton; }
    CustomButton* getPencilColorStroke() const { return pencilColorStroke; }
    CustomButton* getUndoButton() const { return undoButton; }
    CustomButton* getDoneButton() const { return doneButton; }
    CustomButton* getTrashButton() const { return trashButton; }
    // The mark behind the tool in use (pencil or eraser).
    cocos2d::Node* getToolMarker() const { return toolMarker; }

private:
    void hideSizePanels();
    void disableUndo();
    void placeButtons(const cocos2d::Size& strip);
    void markTool(const cocos2d::Node* tool);

    SizeSelectPanel* pencilSizePanel = nullptr;
    SizeSelectPanel* eraserSizePanel = nullptr;
    cocos2d::ui::ImageView* eraserFrame = nullptr;
    CustomButton* pencilButton = nullptr;
    CustomButton* pencilColorStroke = nullptr;
    bool inputEnable = false;
    CustomButton* undoButton = nullptr;
    CustomButton* doneButton = nullptr;
    CustomButton* trashButton = nullptr;
    cocos2d::Sprite* toolMarker = nullptr;
    // Whether undo was on when done opened the send confirmation: its cancel gives back that state,
    // as only then is a stroke's undo step stored.
    bool undoOnBeforeSend = false;
};
