#pragma once

#include <functional>
#include <map>
#include <string>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class MenuPopup;

// The list of the game's languages, each under its own name, the one in use checked. Choosing one
// switches the game to it at once: stored, texts reloaded, every screen built anew, its word list
// fetched, and this list shown again with the new mark.
class LanguageSelectionMenu : public cocos2d::Layer, public IMenuCallback {
public:
    static LanguageSelectionMenu* create();
    bool init() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

protected:
    LanguageSelectionMenu() = default;
    ~LanguageSelectionMenu() override;

private:
    void close();
    void choose(const std::string& locale);

    MenuPopup* _popup = nullptr;
    int _headerTag = 0;
    std::map<int, std::string> _localeByTag;
    bool _answered = false;
};
