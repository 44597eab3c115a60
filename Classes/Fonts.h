#pragma once

#include <string>
#include <vector>

// File names of the bundle's TrueType fonts; all switched to one font for Chinese, Japanese and Korean.
class Fonts {
public:
    static std::string ARIAL;
    static std::string FSPIMLICO_BLACK;
    static std::string FSPIMLICO_BLACKITALIC;
    static std::string FSPIMLICO_BOLD;
    static std::string FSPIMLICO_REGULAR;
    static std::string GOTHAM_BLACK;
    static std::string GOTHAMNARROW_BOLD;
    static std::string GOTHAMNARROW_BOOK;
    static std::string GOTHAMNARROW_MEDIUM;
    static std::string GOTHAMROUNDED_BOLD;
    static std::string MARKER_FELT;

    // The members above, in this order.
    static const std::vector<std::string*> _fontList;
    // Their default names, in the same order; what restores them.
    static const std::vector<std::string> FontNameIndex;

    static void Init();
    static void SetFontsName(const std::string& locale);
    static bool IsCJK(const std::string& locale);
    static void Refresh(const std::string& locale);
};
