/*
 * Builds a horizontal row of colour swatches in a scroll view, with a "+" button beside it. The
 * panel's init adds the basic colours first and then the packs the player owns, both through
 * addColorsToScrollBar, which sorts and places the whole row again on each call that brings
 * colours. After that the panel is driven by events: a bought pack adds its swatches to the row,
 * and a colour change moves one shared arrow onto the chosen swatch. The "+" button sets the
 * gameboard model's state, which leads away from the board.
 */
#include "game/view/panels/ColorSelectPanel.h"

#include <algorithm>
#include <new>

#include "2d/Label.h"
#include "ColorBoughtEvent.h"
#include "CurrencyConfig.h"
#include "CurrencyManager.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "base/Director.h"
#include "base/Log.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/CustomButton.h"
#include "game/view/panels/ColorSwatch1.h"
#include "game/view/panels/PalletteColorChangeEvent.h"
#include "ui/ScrollView.h"

namespace {

// ColorSwatch1::parseHex accepts exactly six digits without a leading sign, so a new entry must
// keep that form or its swatch is left out.
const char* const kBasicColors[] = {"000000", "DB0000", "F6DE3F", "487FDF"};
const char* const kArrowName = "colorArrow";
constexpr float kColorLabelFontSize = 6.5f;
// Points between two swatches of the row.
constexpr float kSwatchGap = 3;

// addChild on the scroll view puts nodes into its inner container, so the swatches are looked for
// there. The tag is the only proof of type behind the static_cast: a child of another class must
// never carry ColorSwatch1::kTag.
std::vector<ColorSwatch1*> swatchesOf(cocos2d::ui::ScrollView* view) {
    std::vector<ColorSwatch1*> swatches;
    for (cocos2d::Node* child : view->getInnerContainer()->getChildren()) {
        if (child->getTag() == ColorSwatch1::kTag) swatches.push_back(static_cast<ColorSwatch1*>(child));
    }
    return swatches;
}

// The cast is unchecked, so pass only records that getItemsOfType returned for ColorKey.
const CurrencyConfig::ColorItemConfig& colorPackOf(const CurrencyConfig::CurrencyItemConfig* record) {
    return *static_cast<const CurrencyConfig::ColorItemConfig*>(record);
}

// Joins the colours of the owned packs in catalogue order. A colour that two packs share appears
// twice, and with no pack owned the list is empty, which addColorsToScrollBar ignores.
std::vector<std::string> ownedColors() {
    std::vector<std::string> colors;
    for (const CurrencyConfig::CurrencyItemConfig* record :
         CurrencyConfig::getItemsOfType(CurrencyConfig::ColorKey)) {
        if (!CurrencyManager::GetInstance()->hasColorPack(record->productId)) continue;
        const std::vector<std::string>& pack = colorPackOf(record).colors;
        colors.insert(colors.end(), pack.begin(), pack.end());
    }
    return colors;
}

}  // namespace

// The panel comes back autoreleased, so the caller must add it to a parent or retain it. A failed
// init gives null, and the half-built panel is deleted here.
ColorSelectPanel* ColorSelectPanel::create() {
    auto* panel = new (std::nothrow) ColorSelectPanel();
    if (panel && panel->init()) {
        panel->autorelease();
        return panel;
    }
    delete panel;
    return nullptr;
}

ColorSelectPanel::ColorSelectPanel() {
    EventManager::GetInstance()->RegisterForEvent<ColorSelectPanel, ColorBoughtEvent>(
        this, &ColorSelectPanel::updateAvailableColors);
}

ColorSelectPanel::~ColorSelectPanel() {
    EventManager::GetInstance()->UnRegisterForEvent<ColorSelectPanel, ColorBoughtEvent>(
        this, &ColorSelectPanel::updateAvailableColors);
    EventManager::GetInstance()->UnRegisterForEvent<ColorSelectPanel, PalletteColorChangeEvent>(
        this, &ColorSelectPanel::callbackfunc);
    // The arrow is null when init stopped before creating it. Otherwise it may still hang on a
    // swatch, so it is detached first, and the release then balances the retain made in init.
    if (selectionArrow) {
        selectionArrow->removeFromParent();
        selectionArrow->release();
    }
}

bool ColorSelectPanel::init() {
    if (!cocos2d::Layer::init()) return false;
    const cocos2d::Size visible = cocos2d::Director::getInstance()->getVisibleSize();

    cocos2d::Sprite* background = cocos2d::Sprite::createWithSpriteFrameName("bg_colorpicker.png");
    if (!background) return false;
    background->setAnchorPoint(cocos2d::Vec2::ZERO);
    // The bounding box includes scale, so this ratio is right only while the background is still
    // unscaled. A 160 point image on a 320 point screen gets a factor of 2.
    background->setScaleX(visible.width / background->getBoundingBox().size.width);
    background->setScaleY(1.1f);
    addChild(background);

    plusButton =
        CustomButton::create("button_plus_small.png", "", "", cocos2d::ui::Widget::TextureResType::PLIST);
    if (!plusButton) return false;
    plusButton->ignoreContentAdaptWithSize(true);
    addChild(plusButton, 1);
    plusHalfWidth = 0.5f * plusButton->getContentSize().width;
    // The button's resting place at the right edge, as the x of its centre: 310 for a screen of
    // 320 and a button 20 wide.
    plusRightX = visible.width - plusHalfWidth;
    swatchCount = 0;

    colorScrollView = cocos2d::ui::ScrollView::create();
    // The two half widths leave room for one whole button beside the view: 320 - 2 * 10 gives 300.
    colorScrollView->setContentSize(cocos2d::Size(visible.width - 2 * plusHalfWidth, visible.height / 10));
    colorScrollView->setDirection(cocos2d::ui::ScrollView::Direction::HORIZONTAL);
    colorScrollView->setScrollBarWidth(2);
    colorScrollView->setBounceEnabled(true);
    // Scrolling stays off until addColorsToScrollBar finds that the row reaches the button.
    colorScrollView->setEnabled(false);
    colorScrollView->setPosition(cocos2d::Vec2::ZERO);
    addChild(colorScrollView);

    const cocos2d::Size plus = plusButton->getContentSize();
    cocos2d::Label* label = cocos2d::Label::createWithTTF(
        LocalizationManager::GetInstance()->GetLanguageString("color_palette.more_colors"),
        Fonts::GOTHAMNARROW_BOLD, kColorLabelFontSize);
    // The label is optional: without it the palette still works, so a failure here does not fail
    // init.
    if (label) {
        const cocos2d::Color4B& gray = DisplaySettings::ColorDefaultGray;
        label->setColor(cocos2d::Color3B(gray.r, gray.g, gray.b));
        const cocos2d::Size text = label->getContentSize();
        label->setPosition(cocos2d::Vec2(plus.width + 0.5f * text.width,
                                         0.5f * text.height + 0.5f * (plus.height - text.height)));
        plusButton->addChild(label);
    }
    // Only the y set here lasts, because the basic row below gives the button a new x.
    plusButton->setPosition(
        cocos2d::Vec2(visible.width - plus.width, colorScrollView->getContentSize().height / 3));
    plusButton->addClickEventListener([this](cocos2d::Ref* sender) { plusButtonCallback(sender); });

    selectionArrow = cocos2d::Sprite::createWithSpriteFrameName("triangle.png");
    if (!selectionArrow) return false;
    selectionArrow->setAnchorPoint(cocos2d::Vec2(0.5f, 0));
    // The arrow has no parent until a colour is picked and changes parents afterwards. Without
    // this retain it would be freed at the end of the frame or on its first removal from a swatch.
    selectionArrow->retain();
    // Lowers the arrow by a third of its own height, so one 9 points high sits at y = -3 on its
    // swatch. Later moves change only x.
    selectionArrow->setPositionY(selectionArrow->getPositionY() -
                                 selectionArrow->getContentSize().height / 3);

    // The basic row must come first: it puts the button right after the swatches, and a later call
    // with owned colours moves it to the edge. With no owned pack the second call returns at once,
    // so the button and its label stay beside the basic colours.
    addColorsToScrollBar(std::vector<std::string>(std::begin(kBasicColors), std::end(kBasicColors)), true);
    addColorsToScrollBar(ownedColors(), false);

    setContentSize(colorScrollView->getBoundingBox().size);
    // Registered only now because callbackfunc uses selectionArrow without checking it.
    EventManager::GetInstance()->RegisterForEvent<ColorSelectPanel, PalletteColorChangeEvent>(
        this, &ColorSelectPanel::callbackfunc);
    inputEnable = true;
    return true;
}

// Creates swatches for the new colours, then orders and places old and new ones together, so a
// bought pack is mixed into the row by colour. An empty list changes nothing, not even the button.
void ColorSelectPanel::addColorsToScrollBar(const std::vector<std::string>& colors, bool basicRow) {
    if (colors.empty()) return;
    for (const std::string& text : colors) {
        ColorSwatch1* swatch = ColorSwatch1::create(true);
        if (!swatch) continue;
        // The colour texts come from a downloaded configuration: a malformed one is left out.
        if (!swatch->setColor(text)) {
            cocos2d::log("ColorSelectPanel: colour \"%s\" is not six hexadecimal digits", text.c_str());
            continue;
        }
        swatch->setAnchorPoint(cocos2d::Vec2::ZERO);
        colorScrollView->addChild(swatch, 0, ColorSwatch1::kTag);
    }
    std::vector<ColorSwatch1*> swatches = swatchesOf(colorScrollView);
    // A stable sort keeps swatches that compare equal in the order they had as children, so they
    // don't change places when the row is laid again. Only positions follow the sorted order; the
    // child order stays.
    std::stable_sort(swatches.begin(), swatches.end(),
                     [](ColorSwatch1* a, ColorSwatch1* b) { return a->getHSLColor() < b->getHSLColor(); });
    int step = 0;
    for (size_t i = 0; i < swatches.size(); ++i) {
        // A swatch's whole width and a small gap: half its width and five points let each cover the
        // next, and the "+" after the row the last one.
        step = static_cast<int>(swatches[i]->getBoundingBox().size.width + kSwatchGap);
        const int x = static_cast<int>(i) * step;
        swatches[i]->setPosition(cocos2d::Vec2(static_cast<float>(x), 0));
        // Scrolling starts once a swatch with its gap would reach the resting centre of the "+".
        // With plusRightX 310 and a step of 33 the limit is 277: the ninth swatch at 264 still
        // fits, the tenth at 297 turns scrolling on.
        if (static_cast<float>(x) >= plusRightX - static_cast<float>(step)) colorScrollView->setEnabled(true);
    }
    const int n = static_cast<int>(swatches.size());
    if (basicRow) {
        // Four swatches with a step of 33 end at 132, so a button with a half width of 10 gets its
        // centre at 142.
        plusButton->setPositionX(static_cast<float>(n * step) + plusHalfWidth);
    } else {
        // Drops the text label, which has no room once the button stands at the right edge.
        plusButton->removeAllChildren();
        plusButton->setPositionX(plusRightX);
    }
    swatchCount = n;
    // The width must follow the row, or the last swatches could not be scrolled into view: eleven
    // swatches with a step of 33 need 363 points.
    colorScrollView->setInnerContainerSize(
        cocos2d::Size(static_cast<float>(n * step), colorScrollView->getContentSize().height));
}

void ColorSelectPanel::callbackfunc(PalletteColorChangeEvent* event) {
    // Detaching comes before the null check, so a colour change without a swatch leaves no arrow
    // showing. It must also come before addChild, since a node can't have two parents.
    selectionArrow->removeFromParent();
    if (!event->swatch) return;
    selectionArrow->setPositionX(0.5f * event->swatch->getContentSize().width);
    event->swatch->addChild(selectionArrow, 0, kArrowName);
}

// Finds the bought product in the catalogue and adds its colours once the currency manager
// confirms ownership. A product that is not a colour pack matches no record and is ignored.
void ColorSelectPanel::updateAvailableColors(ColorBoughtEvent* event) {
    for (const CurrencyConfig::CurrencyItemConfig* record :
         CurrencyConfig::getItemsOfType(CurrencyConfig::ColorKey)) {
        if (record->productId != event->productId) continue;
        if (!CurrencyManager::GetInstance()->hasColorPack(record->productId)) return;
        addColorsToScrollBar(colorPackOf(record).colors, false);
        setContentSize(colorScrollView->getBoundingBox().size);
        return;
    }
}

void ColorSelectPanel::plusButtonCallback(cocos2d::Ref*) {
    // The flag blocks only this button; swatches remain tappable.
    if (!inputEnable) return;
    auto* registry = Model::sharedModel();
    if (!registry->hasInstance(Model::GAMEBOARD)) return;
    auto* model = registry->get<GameboardModel>(Model::GAMEBOARD);
    if (!model) return;
    // Set before the state, so that code reacting to the state change already finds the flag.
    model->setReturningFromShop(true);
    model->setState(GameboardModel::STATE_BOMB_SHOP, true, true);
}
