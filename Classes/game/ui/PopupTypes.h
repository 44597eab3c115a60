#pragma once

// Action codes a popup reports with a tapped row. Left/right button rows report the touched cell's
// index instead (0 or 1); 1016 only marks those cells.
enum _typeofSubMenuItemAction : int {
    kActionRowBody = 1001,
    kActionSecondOption = 1002,
    kActionOptionButton = 1003,
    kActionRadio = 1004,
    kActionClickableText = 1005,
    kActionToggleOn = 1006,
    kActionToggleOff = 1007,
    kActionToggle = 1008,
    kActionLogo = 1009,
    kActionIconArea = 1010,
    kActionNo = 1013,
    kActionYes = 1014,
    kActionDelete = 1015,
    kActionButtonCell = 1016,
};

// Which corners of a row are rounded; other values count as none.
enum _typeClip : int {
    kClipNone = 0,
    kClipTop = 1,
    kClipBottom = 2,
    kClipAll = 3,
};

// Where an edit row puts its box; values above 3 centre it.
enum _typePadding : int {
    kPaddingBottom = 0,
    kPaddingTop = 1,
    kPaddingCentre = 2,
    kPaddingNone = 3,
};

// Where a header image sits; other values centre it.
enum _typeAlignImage : int {
    kAlignImageLeft = 0,
    kAlignImageRight = 1,
    kAlignImageCentre = 2,
};
