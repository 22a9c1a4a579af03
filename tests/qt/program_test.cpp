// The whole program on the Qt driver: TalvoMain with its real resources, driven by real
// Qt input events (keys on the client, typing into the Year dialog, a double-click on a
// drawn team name, a click on the scroll bar's arrow) from a timer that runs inside the
// program's own message and dialog loops.
#include "app/talvo.h"
#include "catalogue/catalogue.h"
#include "dialogs/dialogs.h"
#include "platform/core/core.h"
#include "platform/qt/qtdriver.h"
#include "state/display_state.h"
#include "tests/qt/bar_parts.h"
#include "tests/support/program.h"
#include "tests/support/talvo_test_support.h"
#include "views/views.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using talvo_test::Game;
using talvo_test::TeamIndex;

// Eight seasons, 1980 to 1987, one run each, so that stepping on from 1987 wraps to
// 1980 and stepping back from 1980 wraps to 1987. Northmoor Tech plays in 1984 and 1987;
// in 1987 it won, so the year view draws it in the winner's column, inside the window.
std::string EightSeasons()
{
    return talvo_test::Lines({
        Game("Granite", "01/01/81", "Eastvale State", 21, "Lakeshore", 14),
        Game("Granite", "01/01/82", "Northfield", 17, "Ridgeway", 10),
        Game("Harbor", "12/30/82", "Lakeshore", 24, "Westbrook", 20),
        Game("Granite", "01/02/84", "Ridgeway", 31, "Eastvale State", 30),
        Game("Harbor", "12/29/84", "Northmoor Tech", 13, "Westbrook", 10),
        Game("Granite", "01/01/86", "Lakeshore", 28, "Northfield", 7),
        Game("Pinecrest", "01/01/87", "Westbrook", 3, "Ridgeway", 6),
        Game("Pinecrest", "12/31/87", "Northfield", 20, "Southport", 16),
        Game("Granite", "01/01/88", "Eastvale State", 17, "Northmoor Tech", 21),
        Game("Harbor", "01/02/88", "Ridgeway", 9, "Westbrook", 9),
    });
}

// One step of the script: true when done, false to be polled again at the next idle
// moment of the program.
struct Step {
    std::string what;
    std::function<bool()> run;
};

Step Do(std::string what, std::function<void()> action)
{
    return {std::move(what), [action = std::move(action)] {
                action();
                return true;
            }};
}

Step Until(std::string what, std::function<bool()> condition)
{
    return {std::move(what), std::move(condition)};
}

// How long one step may take before the script counts as stuck and ends the program:
// generous, for a loaded machine running the sanitizer build.
constexpr std::chrono::seconds PATIENCE{90};

QWidget* Client() { return qtdriver::WidgetFor(hwndClient); }

QScrollBar* VerticalBar() { return qobject_cast<QScrollBar*>(qtdriver::WidgetFor(hwndVScroll)); }

// The running dialog of this template, or NULLHANDLE.
HWND RunningDialog(ULONG templateId)
{
    const HWND modal = winsys::ActiveModal();
    const winsys::Window* w = winsys::Find(modal);
    if (w == nullptr || w->kind != winsys::WindowKind::Dialog || w->id != templateId)
        return NULLHANDLE;
    return modal;
}

QLineEdit* YearEntry()
{
    const HWND dialog = RunningDialog(IDD_YEAR);
    if (dialog == NULLHANDLE)
        return nullptr;
    return qobject_cast<QLineEdit*>(qtdriver::WidgetFor(WinWindowFromID(dialog, IDC_YEAR_ENTRY)));
}

const PickRegion* Region(const std::string& text, std::uint8_t kind)
{
    for (SHORT i = 0; i < pickCount; ++i)
        if (pickTable[i].kind == kind && text == pickTable[i].text)
            return &pickTable[i];
    return nullptr;
}

std::multiset<std::string> Regions(std::uint8_t kind)
{
    std::multiset<std::string> texts;
    for (SHORT i = 0; i < pickCount; ++i)
        if (pickTable[i].kind == kind)
            texts.insert(pickTable[i].text);
    return texts;
}

// What the year view of 1987 and of 1980 record.
void ExpectYear1987Drawn()
{
    EXPECT_EQ(Regions(VIEW_BOWL), (std::multiset<std::string>{"Pinecrest", "Granite", "Harbor"}));
    EXPECT_EQ(Regions(VIEW_TEAM),
              (std::multiset<std::string>{"Northfield", "Southport", "Eastvale State",
                                          "Northmoor Tech", "Ridgeway", "Westbrook"}));
}

void ExpectYear1980Drawn()
{
    EXPECT_EQ(Regions(VIEW_BOWL), (std::multiset<std::string>{"Granite"}));
    EXPECT_EQ(Regions(VIEW_TEAM), (std::multiset<std::string>{"Eastvale State", "Lakeshore"}));
}

class QtProgramTest : public ::testing::Test {
protected:
    void SetUp() override { talvo_test::ResetProgram(); }

    void TearDown() override { talvo_test::ResetProgram(); }

    // Runs the program with the script polled from a timer inside its loops; the
    // program's result.
    int RunProgram(std::vector<Step> steps)
    {
        std::size_t next = 0;
        auto deadline = std::chrono::steady_clock::now() + PATIENCE;
        bool gaveUp = false;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const bool late = std::chrono::steady_clock::now() > deadline;
            if (gaveUp || (!late && winsys::HasPendingWork()))
                return;  // the program has not taken everything yet
            if (!winsys::HasPendingWork() && next < steps.size() && steps[next].run()) {
                ++next;
                deadline = std::chrono::steady_clock::now() + PATIENCE;
                return;
            }
            if (!late)
                return;
            if (next < steps.size())
                ADD_FAILURE() << "stuck at step " << next << ": waited " << PATIENCE.count()
                              << " s for " << steps[next].what << "; the view " << viewMode
                              << ", the year " << currentYear << ", a dialog "
                              << (winsys::ActiveModal() != NULLHANDLE ? "open" : "not open")
                              << ", the program " << (winsys::HasPendingWork() ? "busy" : "idle");
            else
                ADD_FAILURE() << "the program did not end within " << PATIENCE.count()
                              << " s after the last step";
            gaveUp = true;
            // A running dialog ends with the quit too, and the main loop after it.
            WinPostMsg(NULLHANDLE, WM_QUIT, 0, 0);
        });
        timer.start();
        char name[] = "talvo";
        char* argv[] = {name, nullptr};
        char* envp[] = {nullptr};
        const int result = TalvoMain(1, argv, envp);
        timer.stop();
        EXPECT_EQ(next, steps.size()) << "the program ended before the script";
        return result;
    }

    talvo_test::TempDir dir_{"talvo-qtprogram"};
};

TEST_F(QtProgramTest, RealInputTakesTheProgramThroughTheYearTheTeamAndTheScrollBar)
{
    talvo_test::WriteBytes(dir_.path() / "TALVO.DAT", EightSeasons());

    // The application object exists before the program starts, for the script's timer;
    // the driver uses it as it would its own.
    static int argc = 1;
    static char appName[] = "talvo";
    static char* argv[] = {appName, nullptr};
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QLineEdit* entry = nullptr;
    std::string clicked;
    const std::vector<Step> steps = {
        // The window shows before the load, whose slow reads turn the event loop too.
        Until("the main window is shown and the data loaded",
              [] {
                  return Client() != nullptr && Client()->isVisible() &&
                         Client()->window()->isVisible() && seasonCount == 8 &&
                         winsys::CurrentPointer() == SPTR_ARROW;
              }),
        Do("Ctrl+Y on the title screen",
           [] {
               EXPECT_EQ(viewMode, VIEW_TITLE);
               EXPECT_EQ(pickCount, 0);
               EXPECT_EQ(seasonCount, 8);
               EXPECT_EQ(winsys::ActiveModal(), NULLHANDLE);
               QTest::keyClick(Client(), Qt::Key_Y, Qt::ControlModifier);
           }),
        Until("the Year dialog is shown",
              [&] {
                  entry = YearEntry();
                  return entry != nullptr && entry->window()->isVisible() && entry->hasFocus();
              }),
        Do("typing the year",
           [&] {
               EXPECT_TRUE(entry->window()->isModal());
               EXPECT_EQ(entry->text(), "19");
               EXPECT_EQ(entry->selectedText(), "19");
               QTest::keyClicks(entry, "1987");
           }),
        Do("Enter in the dialog",
           [&] {
               const HWND dialog = RunningDialog(IDD_YEAR);
               ASSERT_NE(dialog, NULLHANDLE) << "the dialog ended on typing";
               EXPECT_EQ(winsys::Find(WinWindowFromID(dialog, IDC_YEAR_ENTRY))->text, "1987");
               EXPECT_EQ(entry->text(), "1987");
               QTest::keyClick(entry, Qt::Key_Return);
           }),
        Until("the Year dialog has ended", [] { return winsys::ActiveModal() == NULLHANDLE; }),
        Do("the year view of 1987, then n",
           [] {
               EXPECT_EQ(viewMode, VIEW_YEAR);
               EXPECT_EQ(currentYear, 1987);
               EXPECT_STREQ(yearText, "1987");
               ExpectYear1987Drawn();
               EXPECT_EQ(winsys::FocusWindow(), hwndClient);
               QTest::keyClick(Client(), Qt::Key_N);
           }),
        Do("n wrapped to 1980, then p",
           [] {
               // 1980 + seasonCount is 1988: the step wraps to the first season.
               EXPECT_EQ(viewMode, VIEW_YEAR);
               EXPECT_EQ(currentYear, 1980);
               ExpectYear1980Drawn();
               EXPECT_EQ(winsys::ActiveModal(), NULLHANDLE);
               QTest::keyClick(Client(), Qt::Key_P);
           }),
        Do("p wrapped back to 1987, then a double-click on a team",
           [&] {
               // Below 1980 the step goes to 1979 + seasonCount.
               EXPECT_EQ(viewMode, VIEW_YEAR);
               EXPECT_EQ(currentYear, 1987);
               ExpectYear1987Drawn();
               const PickRegion* team = Region("Northmoor Tech", VIEW_TEAM);
               ASSERT_NE(team, nullptr) << "the year view drew no region for Northmoor Tech";
               clicked = team->text;
               const winsys::Window* client = winsys::Find(hwndClient);
               ASSERT_EQ(Client()->size(), QSize(client->cx, client->cy));
               const LONG x = (team->rect.xLeft + team->rect.xRight) / 2;
               const LONG y = (team->rect.yBottom + team->rect.yTop) / 2;
               const QPoint at(x, client->cy - 1 - y);
               ASSERT_TRUE(Client()->rect().contains(at)) << "the name is outside the window";
               QWidget* window = Client()->window();
               QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                  Client()->mapTo(window, at));
           }),
        Do("the team view, then a click on the bar's down arrow",
           [&] {
               EXPECT_EQ(viewMode, VIEW_TEAM);
               EXPECT_EQ(currentTeam, TeamIndex(clicked.c_str()));
               EXPECT_GE(currentTeam, 0);
               EXPECT_STREQ(teamText, clicked.c_str());
               // Its seasons and opponents, as the team view records them.
               EXPECT_EQ(Regions(VIEW_YEAR), (std::multiset<std::string>{"1984", "1987"}));
               EXPECT_EQ(Regions(VIEW_TEAM),
                         (std::multiset<std::string>{"Westbrook", "Eastvale State"}));
               EXPECT_EQ(scrollLine, 0);
               QScrollBar* bar = VerticalBar();
               ASSERT_NE(bar, nullptr);
               ASSERT_GT(vScrollMax, 0) << "the window shows the whole page: no line to scroll";
               ASSERT_TRUE(bar->isEnabled());
               EXPECT_EQ(bar->maximum(), vScrollMax);
               EXPECT_EQ(bar->value(), 0);
               const QRect arrow = BarPart(bar, QStyle::SC_ScrollBarAddLine);
               ASSERT_FALSE(arrow.isEmpty());
               QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, arrow.center());
           }),
        Do("one line down, then Ctrl+X",
           [] {
               EXPECT_EQ(scrollLine, 1);
               EXPECT_EQ(winsys::Find(hwndVScroll)->position, 1);
               EXPECT_EQ(VerticalBar()->value(), 1);
               EXPECT_EQ(viewMode, VIEW_TEAM);
               QTest::keyClick(Client(), Qt::Key_X, Qt::ControlModifier);
           }),
    };
    EXPECT_EQ(RunProgram(steps), 0);
    // The program's windows went with it.
    EXPECT_EQ(qtdriver::WidgetFor(hwndClient), nullptr);
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

}  // namespace
