// The benchmark copy of the viewer: its target is the main client window, and the timed
// view is the year view of 1987 or a team's view, reached with key events given to the
// widgets (Ctrl+Y or Ctrl+T, the year or the name typed into the dialog's entry, Enter).
#include "bench/ui/paint_hook.h"

#include "platform/core/core.h"
#include "platform/qt/qtdriver.h"
#include "state/display_state.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace benchhook {
namespace {

void PostKeyTo(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
}

// The control of this kind (and this id, when it is not 0) of the dialog that runs, or
// nullptr.
const winsys::Window* DialogControl(winsys::WindowKind kind, ULONG id = 0)
{
    const winsys::Window* dialog = winsys::Find(winsys::ActiveModal());
    if (dialog == nullptr || dialog->kind != winsys::WindowKind::Dialog)
        return nullptr;
    for (HWND child : dialog->children)
        if (const winsys::Window* control = winsys::Find(child))
            if (control->kind == kind && (id == 0 || control->id == id))
                return control;
    return nullptr;
}

QWidget* DialogEntry()
{
    const winsys::Window* entry = DialogControl(winsys::WindowKind::Entry);
    return entry != nullptr ? qtdriver::WidgetFor(entry->hwnd) : nullptr;
}

QAbstractButton* DialogOk()
{
    const winsys::Window* ok = DialogControl(winsys::WindowKind::Button, DID_OK);
    return ok != nullptr ? qobject_cast<QAbstractButton*>(qtdriver::WidgetFor(ok->hwnd)) : nullptr;
}

std::string DialogEntryText()
{
    const winsys::Window* entry = DialogControl(winsys::WindowKind::Entry);
    return entry != nullptr ? entry->text : std::string();
}

void Trace(const char* what)
{
    if (std::getenv("TALVO_BENCH_TRACE") != nullptr)
        std::fprintf(stderr, "bench hook: %s\n", what);
}

// Polls every few milliseconds until `done` holds, then runs `then`.
void When(std::function<bool()> done, std::function<void()> then)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout,
                     [timer, done = std::move(done), then = std::move(then)] {
                         if (!done())
                             return;
                         timer->stop();
                         timer->deleteLater();
                         then();
                     });
    timer->start();
}

}  // namespace

QWidget* Target() { return hwndClient != NULLHANDLE ? qtdriver::WidgetFor(hwndClient) : nullptr; }

bool ShowsView()
{
    // The client has had its first paint: the core holds what that paint drew.
    const winsys::Window* client = winsys::Find(hwndClient);
    return client != nullptr && !client->drawing.empty();
}

std::string Shown()
{
    // The client is named after the view it shows ("1987 season", a team's name).
    const winsys::Window* client = winsys::Find(hwndClient);
    return client != nullptr ? client->text : std::string();
}

namespace {

// The key event of a character typed into an entry field.
void TypeInto(QWidget* entry, char c)
{
    int key = Qt::Key_Space;
    if (c >= '0' && c <= '9')
        key = Qt::Key_0 + (c - '0');
    else if (c >= 'a' && c <= 'z')
        key = Qt::Key_A + (c - 'a');
    else if (c >= 'A' && c <= 'Z')
        key = Qt::Key_A + (c - 'A');
    PostKeyTo(entry, key, Qt::NoModifier, QString(QChar::fromLatin1(c)));
}

}  // namespace

namespace {

// Ctrl+Y or Ctrl+T, the text typed over the entry's, `beforeEnter`, Enter or (with ok)
// a click of the OK button; `then` once the dialog is gone and the view it chose is shown.
// Enter goes to the control with the focus: the Team dialog's list, which takes the item
// it selects over the typed name once a team has been shown.
void ByDialog(bool team, const std::string& typed, const std::string& shown,
              std::function<void()> beforeEnter, std::function<void()> then, bool ok = false)
{
    if (team)
        PostKeyTo(Target(), Qt::Key_T, Qt::ControlModifier, QString(QChar(0x14)));
    else
        PostKeyTo(Target(), Qt::Key_Y, Qt::ControlModifier, QString(QChar(0x19)));
    When([] { return DialogEntry() != nullptr; },
         [typed, shown, ok, beforeEnter = std::move(beforeEnter), then = std::move(then)] {
             Trace("the dialog is open");
             QWidget* entry = DialogEntry();
             for (std::size_t i = 0; i < 20; ++i)
                 PostKeyTo(entry, Qt::Key_Backspace, Qt::NoModifier, QString());
             for (char c : typed)
                 TypeInto(entry, c);
             // Enter once the core's entry holds the typed text.
             When([typed] { return DialogEntryText() == typed; },
                  [shown, ok, beforeEnter, then] {
                      Trace("the entry holds the text");
                      beforeEnter();
                      if (ok)
                          DialogOk()->click();
                      else
                          PostKeyTo(DialogEntry(), Qt::Key_Return, Qt::NoModifier,
                                    QStringLiteral("\r"));
                      When(
                          [shown] {
                              return winsys::ActiveModal() == NULLHANDLE && Shown() == shown;
                          },
                          then);
                  });
         });
}

}  // namespace

void Prepare(const std::string& view, std::function<void()> ready)
{
    // "year": Ctrl+Y and 1987; "team:NAME": Ctrl+T and the name.
    const bool team = view.rfind("team:", 0) == 0;
    const std::string typed = team ? view.substr(5) : "1987";
    ByDialog(
        team, typed, team ? typed : "1987 season", [] {},
        [ready = std::move(ready)] {
            Trace("the timed view is shown");
            QTimer::singleShot(50, ready);
        });
}

void Choose(const std::string& team, std::function<void()> beforeEnter)
{
    ByDialog(
        true, team, team, std::move(beforeEnter), [] {}, true);
}

}  // namespace benchhook
