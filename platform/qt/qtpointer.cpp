// The pointer and sound: the wait pointer over the whole application, and the tone of
// DosBeep (beep.cpp).
#include "qtinternal.h"
#include "beep.h"

#include <QGuiApplication>

namespace qtdriver {

void QtDriver::Beep(ULONG frequency, ULONG durationMs)
{
    PlayTone(frequency, durationMs);
}

void QtDriver::SetPointer(LONG systemPointerId)
{
    if (QCoreApplication::instance() == nullptr)
        return;
    if (systemPointerId == SPTR_WAIT) {
        if (!waitCursor_)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        waitCursor_ = true;
    } else if (waitCursor_) {
        QGuiApplication::restoreOverrideCursor();
        waitCursor_ = false;
    }
}

}  // namespace qtdriver
