// The Qt driver: mirrors the core's windows in Qt widgets and reports the user's input
// through winsys::input. The core holds all state; whatever a widget shows comes from
// it, and whatever the user does goes back to it as input. This file holds the driver's
// life cycle, the event loop the core waits in, and the screen.
#include "platform/qt/qtinternal.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace qtdriver {

QtDriver& Instance()
{
    static QtDriver driver;
    return driver;
}

// ------------------------------------------------------------ life cycle
namespace {

// The command line QApplication gets: the program's, or its name alone. QApplication
// keeps references to both for its lifetime, so they live as long as the process.
char defaultName[] = "talvo";
int commandArgc = 1;
std::vector<char*> commandArgv = {defaultName, nullptr};

// The names the program gave itself, for the QApplication once it exists.
QString applicationName;
QString desktopEntry;

}  // namespace

// The command line for the QApplication the driver creates, so that Qt takes its standard
// options (-platform, -display, -style, ...) from it; Qt removes them from this copy.
void QtDriver::CommandLine(int argc, char** argv)
{
    if (argc < 1 || argv == nullptr || argv[0] == nullptr)
        return;
    commandArgv.assign(argv, argv + argc);
    commandArgv.push_back(nullptr);
    commandArgc = argc;
}

void QtDriver::ApplicationName(const char* name, const char* entry)
{
    applicationName = QString::fromUtf8(name);
    desktopEntry = QString::fromUtf8(entry);
}

void QtDriver::EnsureApplication()
{
    if (QCoreApplication::instance() != nullptr || abandoned_)
        return;
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("QT_QPA_PLATFORM") &&
        !QtOptionsNameADisplay(commandArgc, commandArgv.data())) {
        std::fputs("talvo: no display to show the window on (DISPLAY is not set)\n", stderr);
        std::exit(1);
    }
    BeginFontConfig();
    ownApp_ = new QApplication(commandArgc, commandArgv.data());
    // Before the first window: Qt's X11 platform makes the class of every window's
    // WM_CLASS from the application name, Qt's Wayland platform the windows' app_id
    // from the desktop entry's name.
    if (!applicationName.isEmpty())
        QCoreApplication::setApplicationName(applicationName);
    if (!desktopEntry.isEmpty())
        QGuiApplication::setDesktopFileName(desktopEntry);
    QApplication::setQuitOnLastWindowClosed(false);
    UseDriverStyle();
}

void QtDriver::Start()
{
    closeAsked_ = false;
    abandoned_ = false;
    EnsureApplication();
    qApp->installEventFilter(this);
}

void QtDriver::Stop()
{
    std::vector<QPointer<QWidget>> windows;
    for (auto& [hwnd, shown] : shown_)
        if (shown.widget && shown.widget->isWindow())
            windows.push_back(shown.widget);
    shown_.clear();
    modal_.clear();
    for (const QPointer<QWidget>& w : windows)
        delete w.data();  // a window deleted with its parent is already null
    if (waitCursor_ && qApp != nullptr)
        QGuiApplication::restoreOverrideCursor();
    waitCursor_ = false;
    waitWanted_ = false;
    font_.reset();
    clientMeasure_.Reset();
    dialogMeasure_.Reset();
    menuHeights_.clear();
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeEventFilter(this);
    delete ownApp_;
    ownApp_ = nullptr;
    reads_.Stop();
}

bool QtDriver::WaitForInput()
{
    if (QCoreApplication::instance() == nullptr)
        return false;
    // The core is idle: it has taken every input given so far. No echo of the user's
    // input is still to come, and the frame geometry it holds is what the windows show.
    userGeometry_ = false;
    focus_ = Echoes<HWND>{};
    for (auto& [hwnd, shown] : shown_) {
        shown.texts = Echoes<std::string>{};
        shown.rows = Echoes<SHORT>{};
    }
    for (const HWND frame : std::exchange(unsettled_, {}))
        if (const Window* w = winsys::Find(frame))
            Place(*w);
    ShowHeldFrames();
    if (waitWanted_ && !waitCursor_) {
        // A wait pointer still set when input is awaited shows at once.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        waitCursor_ = true;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    ReportFrameGeometry();
    while (!winsys::HasPendingWork()) {
        if (QCoreApplication::closingDown())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        ReportFrameGeometry();
    }
    return true;
}

// ------------------------------------------------------------------ screen
LONG QtDriver::ScreenWidth()
{
    if (abandoned_)
        return 1024;  // the display is gone
    EnsureApplication();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().width() : 1024;
}

LONG QtDriver::ScreenHeight()
{
    if (abandoned_)
        return 768;
    EnsureApplication();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().height() : 768;
}

}  // namespace qtdriver

winsys::Driver& winsys::TheDriver() { return qtdriver::Instance(); }
