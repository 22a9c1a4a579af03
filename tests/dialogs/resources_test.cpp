// The program's resources against the values the window system is to be given:
// menu, accelerator table and every control of the five dialog templates.
#include "dialogs/dialogs.h"
#include "dialogs/icon.h"
#include "platform/api/winsys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const DLGTEMPLATEDEF* FindTemplate(ULONG id)
{
    for (LONG i = 0; i < moduleResources.dialogCount; ++i) {
        if (moduleResources.dialogs[i].id == id) {
            return &moduleResources.dialogs[i];
        }
    }
    return nullptr;
}

std::string Text(PCSZ text) { return text == nullptr ? std::string() : std::string(text); }

TEST(Resources, IconIsTheProgramIconUnderId1)
{
    ASSERT_EQ(moduleResources.iconCount, 1);
    EXPECT_EQ(moduleResources.icons, &talvoIcon);
    EXPECT_EQ(moduleResources.icons[0].id, ID_RESOURCES);
}

struct MenuRow {
    USHORT level;
    const char* text;  // nullptr: no text
    USHORT id;
    USHORT style;
    USHORT attribute;
};

TEST(Resources, MenuItemsInTemplateOrder)
{
    const std::vector<MenuRow> expected = {
        {0, "~Options", 1, 0x0011, 0},
        {1, "~Year...\tCtrl+Y", 11, 0x0001, 0},
        {1, "~Bowl...\tCtrl+B", 12, 0x0001, 0},
        {1, "~Team...\tCtrl+T", 13, 0x0001, 0},
        {1, nullptr, 0xFFFF, 0x0004, 0x4000},
        {1, "~About...\tCtrl+A", 15, 0x0001, 0},
        {0, "E~xit", 14, 0x0001, 0},
        {0, "F1=Help", 2, 0x0280, 0},
    };
    ASSERT_EQ(moduleResources.menuCount, 1);
    const MENUDEF& menu = moduleResources.menus[0];
    EXPECT_EQ(menu.id, 1u);
    ASSERT_EQ(menu.count, static_cast<LONG>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("menu item " + std::to_string(i));
        const MENUITEMDEF& item = menu.items[i];
        EXPECT_EQ(item.level, expected[i].level);
        if (expected[i].text == nullptr) {
            EXPECT_TRUE(item.text == nullptr || item.text[0] == '\0');
        } else {
            EXPECT_EQ(Text(item.text), expected[i].text);
        }
        EXPECT_EQ(item.id, expected[i].id);
        EXPECT_EQ(item.style, expected[i].style);
        EXPECT_EQ(item.attribute, expected[i].attribute);
    }
}

TEST(Resources, AcceleratorsAreCtrlWithLowerCaseLetters)
{
    const std::vector<ACCELDEF> expected = {
        {0x0013, 0x79, 11}, {0x0013, 0x62, 12}, {0x0013, 0x74, 13},
        {0x0013, 0x78, 14}, {0x0013, 0x61, 15},
    };
    ASSERT_EQ(moduleResources.accelTableCount, 1);
    const ACCELTABLEDEF& table = moduleResources.accelTables[0];
    EXPECT_EQ(table.id, 1u);
    ASSERT_EQ(table.count, static_cast<LONG>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("accelerator " + std::to_string(i));
        EXPECT_EQ(table.entries[i].fs, expected[i].fs);
        EXPECT_EQ(table.entries[i].key, expected[i].key);
        EXPECT_EQ(table.entries[i].cmd, expected[i].cmd);
    }
}

struct TemplateRow {
    ULONG id;
    const char* title;
    ULONG style;
    ULONG frameFlags;
    SHORT x, y, cx, cy;
};

TEST(Resources, DialogWindows)
{
    const std::vector<TemplateRow> expected = {
        {100, "Display Bowl Games for a Single Year", 0x14000080, 0x0101, 64, 32, 200, 64},
        {200, "List Game Results for a Particular Bowl", 0x14000080, 0x0101, 48, 24, 214, 82},
        {300, "Show Bowl Participation for a Certain Team", 0x14000080, 0x0101, 48, 24, 214, 82},
        {500, "Talvo", 0x14000080, 0x0100, 80, 32, 148, 72},
        {600, "Talvorama Help", 0x14000080, 0x0201, 10, 0, 300, 200},
    };
    EXPECT_EQ(moduleResources.dialogCount, static_cast<LONG>(expected.size()));
    for (const TemplateRow& row : expected) {
        SCOPED_TRACE("template " + std::to_string(row.id));
        const DLGTEMPLATEDEF* t = FindTemplate(row.id);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(Text(t->title), row.title);
        EXPECT_EQ(t->style, row.style);
        EXPECT_EQ(t->frameFlags, row.frameFlags);
        EXPECT_EQ(t->x, row.x);
        EXPECT_EQ(t->y, row.y);
        EXPECT_EQ(t->cx, row.cx);
        EXPECT_EQ(t->cy, row.cy);
    }
}

struct ControlRow {
    USHORT controlClass;
    ULONG style;
    USHORT id;
    std::string text;
    SHORT x, y, cx, cy;
};

constexpr ULONG LABEL = 0x80010001;
constexpr ULONG CENTRED = 0x80010101;
constexpr ULONG ENTRY = 0x8002000C;
constexpr ULONG LIST = 0x80030000;
constexpr ULONG BUTTON = 0x80030400;

struct ControlCase {
    ULONG templateId;
    std::vector<ControlRow> controls;
};
void PrintTo(const ControlCase& c, std::ostream* os) { *os << "template " << c.templateId; }

std::vector<ControlCase> ExpectedControls()
{
    return {
        {100,
         {
             {1, LABEL, 0xFFFF, "Year:", 56, 40, 28, 8},
             {2, ENTRY, 101, "19", 88, 40, 24, 8},
             {4, BUTTON, 1, "OK", 40, 8, 40, 16},
             {4, BUTTON, 2, "CANCEL", 120, 8, 40, 16},
         }},
        {200,
         {
             {1, LABEL, 0xFFFF, "Bowl:", 6, 46, 28, 8},
             {2, ENTRY, 201, "", 40, 46, 80, 8},
             {1, CENTRED, 0xFFFF, "Bowls", 130, 72, 80, 8},
             {3, LIST, 202, "", 130, 8, 80, 64},
             {4, BUTTON, 1, "OK", 16, 20, 40, 16},
             {4, BUTTON, 2, "CANCEL", 72, 20, 40, 16},
         }},
        {300,
         {
             {1, LABEL, 0xFFFF, "Team:", 6, 46, 28, 8},
             {2, ENTRY, 301, "", 40, 46, 80, 8},
             {1, CENTRED, 0xFFFF, "Teams", 130, 72, 80, 8},
             {3, LIST, 302, "", 130, 8, 80, 64},
             {4, BUTTON, 1, "OK", 16, 20, 40, 16},
             {4, BUTTON, 2, "CANCEL", 72, 20, 40, 16},
         }},
        {500,
         {
             {1, CENTRED, 0xFFFF, "TALVO", 6, 56, 132, 8},
             {1, 0x80000003, 0xFFFF, std::string("\xFF\x01\x00", 3), 6, 48, 0, 0},
             {1, CENTRED, 0xFFFF, "Talvorama", 6, 40, 132, 8},
             {4, BUTTON, 1, "OK", 50, 8, 40, 16},
         }},
        {600,
         {
             {1, 0x80000007, 0xFFFF, "", 0, 0, 300, 200},
             {1, CENTRED, 0xFFFF, "Displaying Bowl Games", 2, 188, 296, 8},
             {1, LABEL, 0xFFFF, "Bowl game scores can be displayed in any of three ways:", 2, 176,
              296, 8},
             {1, LABEL, 0xFFFF, "       -   by year", 2, 164, 296, 8},
             {1, LABEL, 0xFFFF, "       -   by bowl", 2, 156, 296, 8},
             {1, LABEL, 0xFFFF, "       -   by team", 2, 148, 296, 8},
             {1, LABEL, 0xFFFF, "(ctrl-y)", 70, 164, 40, 8},
             {1, LABEL, 0xFFFF, "(ctrl-b)", 70, 156, 40, 8},
             {1, LABEL, 0xFFFF, "(ctrl-t)", 70, 148, 40, 8},
             {1, LABEL, 0xFFFF,
              "In any of the displays, pressing 'n' / 'p' displays the next / previous", 2, 136,
              296, 8},
             {1, LABEL, 0xFFFF,
              "record for that particular screen.  For example, when viewing bowl", 2, 128, 296, 8},
             {1, LABEL, 0xFFFF,
              "games for the 1989 season, pressing 'p' will display the bowl games", 2, 120, 296,
              8},
             {1, LABEL, 0xFFFF, "for the 1988 season; when viewing bowl games for Auburn, pressing",
              2, 112, 296, 8},
             {1, LABEL, 0xFFFF, "'n' will display games for the next team in alphabetical order.",
              2, 104, 296, 8},
             {1, CENTRED, 0xFFFF, "Navigating with the Mouse", 2, 92, 296, 8},
             {1, LABEL, 0xFFFF, "To move quickly among displays, double-click the mouse on either",
              2, 80, 296, 8},
             {1, LABEL, 0xFFFF,
              "a team, a bowl, or a year.  For example, if one of the participants in", 2, 72, 296,
              8},
             {1, LABEL, 0xFFFF,
              "one of the Rose Bowl games is Iowa, double click on Iowa to see all", 2, 64, 296, 8},
             {1, LABEL, 0xFFFF, "of the bowls games that team has participated in.", 2, 56, 296, 8},
             {1, CENTRED, 0xFFFF, "Adding New Bowl Games", 2, 44, 296, 8},
             {1, LABEL, 0xFFFF, "You can add new bowl games and scores by editing TALVO.DAT.", 2,
              32, 296, 8},
             {1, LABEL, 0xFFFF,
              "Use any text editor and follow the format conventions in the file.", 2, 24, 296, 8},
             {4, BUTTON, 1, "OK", 125, 2, 40, 16},
         }},
    };
}

// The control's text as the template holds it; the icon reference is three bytes.
std::string ControlText(const DLGCONTROLDEF& control)
{
    if (control.text == nullptr) {
        return std::string();
    }
    if (static_cast<unsigned char>(control.text[0]) == 0xFF) {
        return std::string(control.text, 3);
    }
    return std::string(control.text);
}

class TemplateControls : public ::testing::TestWithParam<ControlCase> {};

TEST_P(TemplateControls, EveryControlInTemplateOrder)
{
    const ControlCase& c = GetParam();
    const DLGTEMPLATEDEF* t = FindTemplate(c.templateId);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->count, static_cast<LONG>(c.controls.size()));
    for (std::size_t i = 0; i < c.controls.size(); ++i) {
        const ControlRow& want = c.controls[i];
        const DLGCONTROLDEF& got = t->controls[i];
        SCOPED_TRACE("control " + std::to_string(i) + " \"" + want.text + "\"");
        EXPECT_EQ(got.controlClass, want.controlClass);
        EXPECT_EQ(got.style, want.style);
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(ControlText(got), want.text);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, TemplateControls, ::testing::ValuesIn(ExpectedControls()));

}  // namespace
