// Message boxes: a Qt message box with one OK button, centred over the main window.
#include "qtinternal.h"

#include <QMessageBox>

namespace qtdriver {

QWidget* QtDriver::MakeMessageBox(const Window& w)
{
    const HWND hwnd = w.hwnd;
    auto* box = new QMessageBox(OwnerWindow(w));
    SetHandle(box, hwnd);
    box->setWindowModality(Qt::ApplicationModal);
    box->setTextFormat(Qt::PlainText);
    box->setIcon((w.boxStyle & MB_ICONEXCLAMATION) ? QMessageBox::Warning : QMessageBox::NoIcon);
    box->setStandardButtons(QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    QObject::connect(box, &QDialog::finished, box, [this, hwnd] { Answer(hwnd); });
    return box;
}

void QtDriver::CentreOverMainWindow(QWidget* box)
{
    QWidget* main = Widget(winsys::MainFrame());
    if (main == nullptr || !main->isVisible())
        return;
    box->adjustSize();
    // The inside of the box over the inside of the window: setGeometry places the
    // window without the desktop's frame (move() would place the frame), so a window
    // manager's title bar does not push the box off the centre.
    const QRect over = main->geometry();
    box->setGeometry(QRect(over.center() - QPoint(box->width() / 2, box->height() / 2), box->size()));
}

}  // namespace qtdriver
