// The pointer and sound: the wait pointer over the whole application, the windows kept
// drawn while the program is busy, and the tone of DosBeep (beep.cpp).
#include "platform/qt/beep.h"
#include "platform/qt/qtinternal.h"

#include <QEventLoop>
#include <QGuiApplication>

namespace qtdriver {
void QtDriver::Beep(ULONG frequency, ULONG durationMs) { PlayTone(frequency, durationMs); }

void QtDriver::SetPointer(LONG systemPointerId)
{
    if (QCoreApplication::instance() == nullptr)
        return;
    if (systemPointerId == SPTR_WAIT) {
        // Shown at the first turn of DrawWhileBusy that comes late enough.
        if (!waitWanted_)
            lastBusyTurn_ = std::chrono::steady_clock::now();
        waitWanted_ = true;
        return;
    }
    waitWanted_ = false;
    if (waitCursor_) {
        QGuiApplication::restoreOverrideCursor();
        waitCursor_ = false;
    }
}

void QtDriver::ShowWaitCursor()
{
    if (waitWanted_ && !waitCursor_) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        waitCursor_ = true;
    }
}

void QtDriver::DrawWhileBusy()
{
    if (QCoreApplication::instance() == nullptr)
        return;
    ShowHeldFrames();
    const auto now = std::chrono::steady_clock::now();
    const bool due = now - lastBusyTurn_ >= BUSY_TURN;
    // A frame not yet drawn is drawn at the first turn after the desktop has exposed it,
    // not a busy turn later.
    const bool undrawn = FrameAwaitsFirstDraw();
    if (!due && !undrawn)
        return;
    if (due) {
        lastBusyTurn_ = now;
        ShowWaitCursor();
    }
    // Shows the windows and paints what needs it; keys and clicks stay queued in Qt
    // until the message loop asks for input.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (undrawn)
        FirstDrawn();
}

}  // namespace qtdriver
