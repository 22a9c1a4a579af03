// Resources of the Qt driver's tests: a small menu, an accelerator table, an icon and
// three dialog templates.
#include "tests/qt/test_resources.h"

#include <array>

namespace {

const MENUITEMDEF MENU_ITEMS[] = {
    {0, "~Options", 1, MIS_TEXT | MIS_SUBMENU, 0},
    {1, "~Year...\tCtrl+Y", CMD_YEAR, MIS_TEXT, 0},
    {1, nullptr, 0xFFFF, MIS_SEPARATOR, MIA_DISABLED},
    {1, "~About...\tCtrl+A", CMD_ABOUT, MIS_TEXT, 0},
    {0, "E~xit", CMD_EXIT, MIS_TEXT, 0},
    {0, "F1=Help", CMD_HELP, MIS_HELP | MIS_BUTTONSEPARATOR, 0},
};
const MENUDEF MENUS[] = {{1, MENU_ITEMS, 6}};

const ACCELDEF ACCELS[] = {
    {AF_CHAR | AF_VIRTUALKEY | AF_CONTROL, 'y', CMD_YEAR},
    {AF_CHAR | AF_VIRTUALKEY | AF_CONTROL, 'a', CMD_ABOUT},
};
const ACCELTABLEDEF ACCEL_TABLES[] = {{1, ACCELS, 2}};

// The icon: colour index 1 in the bottom half, index 2 in the top half; the left eight
// columns transparent (AND 1).
constexpr int SIDE = 64;
const std::array<BYTE, SIDE* SIDE / 2> ICON_COLOUR = [] {
    std::array<BYTE, SIDE * SIDE / 2> bits{};
    for (int row = 0; row < SIDE; ++row)
        for (int col = 0; col < SIDE / 2; ++col)
            bits[static_cast<std::size_t>(row * SIDE / 2 + col)] = row < SIDE / 2 ? 0x11 : 0x22;
    return bits;
}();
const std::array<BYTE, SIDE* 2 * SIDE / 8> ICON_MASKS = [] {
    std::array<BYTE, SIDE * 2 * SIDE / 8> bits{};
    for (int row = 0; row < SIDE; ++row)
        bits[static_cast<std::size_t>(row * SIDE / 8)] = 0xFF;  // AND: first 8 columns
    return bits;
}();
const ICONDEF ICONS[] = {
    {1,
     SIDE,
     SIDE,
     {0x000000, 0x0000FF, 0xFF0000, 0x00FF00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFF},
     ICON_COLOUR.data(),
     ICON_MASKS.data(),
     32,
     32}};

constexpr ULONG LABEL = 0x80010001;
constexpr ULONG CENTRED = 0x80010101;
constexpr ULONG ENTRY = 0x8002000C;
constexpr ULONG LIST = 0x80030000;
constexpr ULONG BUTTON = 0x80030400;

const DLGCONTROLDEF PICK_CONTROLS[] = {
    {WC_STATIC, LABEL, 0xFFFF, "Name:", 6, 46, 28, 8},
    {WC_ENTRYFIELD, ENTRY, PICK_ENTRY, "19", 40, 46, 80, 8},
    {WC_STATIC, CENTRED, 0xFFFF, "Names", 130, 72, 80, 8},
    {WC_LISTBOX, LIST, PICK_LIST, nullptr, 130, 8, 80, 64},
    {WC_BUTTON, BUTTON, DID_OK, "OK", 16, 20, 40, 16},
    {WC_BUTTON, BUTTON, DID_CANCEL, "CANCEL", 72, 20, 40, 16},
};
const DLGCONTROLDEF ABOUT_CONTROLS[] = {
    {WC_STATIC, CENTRED, 0xFFFF, "TALVO", 6, 56, 132, 8},
    {WC_STATIC, 0x80000003, 0xFFFF, "\xFF\x01\x00", 6, 48, 0, 0},
    {WC_BUTTON, BUTTON, DID_OK, "OK", 50, 8, 40, 16},
};
const DLGCONTROLDEF NO_ICON_CONTROLS[] = {
    {WC_STATIC, 0x80000003, 0xFFFF, "\xFF\x09\x00", 6, 48, 0, 0},
    {WC_BUTTON, BUTTON, DID_OK, "OK", 50, 8, 40, 16},
};
const DLGCONTROLDEF LINES_CONTROLS[] = {
    {WC_STATIC, CENTRED, 0xFFFF, "Keys of the views", 2, 56, 144, 8},
    {WC_STATIC, LABEL, 0xFFFF, "(ctrl-y)", 70, 40, 40, 8},
    {WC_STATIC, LABEL, 0xFFFF, "   -   by year", 2, 40, 144, 8},
    {WC_BUTTON, BUTTON, DID_OK, "OK", 50, 8, 40, 16},
};
const DLGTEMPLATEDEF DIALOGS[] = {
    {PICK_DIALOG, "Pick a Name", 0x14000080, FCF_TITLEBAR | FCF_DLGBORDER, 48, 24, 214, 82,
     PICK_CONTROLS, 6},
    {ABOUT_DIALOG, "About", 0x14000080, FCF_DLGBORDER, 80, 32, 148, 72, ABOUT_CONTROLS, 3},
    {NO_ICON_DIALOG, "No icon", 0x14000080, FCF_DLGBORDER, 80, 32, 148, 72, NO_ICON_CONTROLS, 2},
    {LINES_DIALOG, "Keys", 0x14000080, FCF_TITLEBAR | FCF_BORDER, 80, 32, 148, 72, LINES_CONTROLS,
     4},
};

}  // namespace

const RESOURCESET moduleResources = {ICONS, 1, MENUS, 1, ACCEL_TABLES, 1, DIALOGS, 4};
