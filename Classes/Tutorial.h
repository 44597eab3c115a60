#pragma once

// Whether a tutorial popup was already shown to the local player, by bits of his user record's
// tutorial mask; marking one shown saves the record. Before login nothing is seen or marked.
class Tutorial {
public:
    static bool HasSeenTutorialPopup(unsigned mask);
    static void SetTutorialPopupSeen(unsigned mask);
};
