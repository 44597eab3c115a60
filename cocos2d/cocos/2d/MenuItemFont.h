#pragma once

#include <string>

#include "2d/MenuItemLabel.h"

NS_CC_BEGIN

// A label item in a system font: by default the class-wide font name and size.
class MenuItemFont : public MenuItemLabel {
public:
    static MenuItemFont* create(const std::string& value = "");
    static MenuItemFont* create(const std::string& value, const Callback& callback);

    bool initWithString(const std::string& value, const Callback& callback);

    // The font of items made from now on ("Marker Felt" and 32 until changed).
    static void setFontName(const std::string& name);
    static const std::string& getFontName();
    static void setFontSize(int size);
    static int getFontSize();

    void setFontSizeObj(int size);
    int getFontSizeObj() const { return _fontSize; }
    void setFontNameObj(const std::string& name);
    const std::string& getFontNameObj() const { return _fontName; }

protected:
    MenuItemFont() = default;
    ~MenuItemFont() override = default;

    int _fontSize = 0;
    std::string _fontName;

private:
    CC_DISALLOW_COPY_AND_ASSIGN(MenuItemFont);
};

NS_CC_END
