// The application's style as Qt chooses it, but for the menus (the items after a
// separator stand at the bar's right end, where the frame's menu has a help button; the
// item the keyboard has reached in the bar shows highlighted; Space chooses a pull-down's
// item as Enter does, as it chooses the bar's) and the icon of the menu bar's overflow
// button. Every menu bar builds that button when it is made, and the style
// reads the icon's images by file name, which has Qt load every image-format plugin
// (and the libraries behind them) to ask whether it reads PNG, about 1.5 ms at start
// for a button that shows only when the bar is too narrow for its items. Here the same
// images are read with Qt's own PNG reader alone.
#include "platform/qt/qtframe.h"
#include "platform/qt/qtinternal.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QWidget>

namespace qtdriver {
namespace {

QIcon ReadPngIcon(std::initializer_list<const char*> paths)
{
    QIcon icon;
    for (const char* path : paths) {
        QImageReader reader(QString::fromLatin1(path), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

class DriverStyle final : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        // The bar's item that the keyboard has reached shows highlighted, as one whose
        // pull-down is open does (Qt's own style marks only that one).
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuBarItem && item != nullptr && (item->state & State_Selected) &&
            widget != nullptr && widget->hasFocus()) {
            QStyleOptionMenuItem reached = *item;
            reached.state |= State_Sunken;
            QProxyStyle::drawControl(element, &reached, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // A menu bar puts what follows its separator at its right end when its style
        // says it draws separators; the bar with a help button draws its own.
        if (hint == SH_DrawMenuBarSeparator) {
            const auto* bar = dynamic_cast<const MenuBarWidget*>(widget);
            if (bar != nullptr && bar->RightEndItem() != nullptr)
                return 1;
        }
        if (hint == SH_Menu_SpaceActivatesItem)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override
    {
        // Another style (QT_STYLE_OVERRIDE, -style, a desktop's own) keeps its icons.
        if (baseStyle()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
            return QProxyStyle::standardIcon(icon, option, widget);
        const bool rtl =
            widget != nullptr ? widget->isRightToLeft() : QApplication::isRightToLeft();
        QIcon read;
        if (icon == SP_ToolBarHorizontalExtensionButton && rtl)
            read = ReadPngIcon(
                {":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-rtl-8.png",
                 ":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-rtl-16.png",
                 ":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-rtl-32.png"});
        else if (icon == SP_ToolBarHorizontalExtensionButton)
            read = ReadPngIcon({":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-8.png",
                                ":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-16.png",
                                ":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-32.png"});
        else if (icon == SP_ToolBarVerticalExtensionButton)
            read = ReadPngIcon({":/qt-project.org/styles/commonstyle/images/toolbar-ext-v-5.png",
                                ":/qt-project.org/styles/commonstyle/images/toolbar-ext-v-10.png",
                                ":/qt-project.org/styles/commonstyle/images/toolbar-ext-v-20.png"});
        return read.isNull() ? QProxyStyle::standardIcon(icon, option, widget) : read;
    }
};

}  // namespace

void UseDriverStyle()
{
    // The proxy's base is the style Qt would choose by itself.
    QApplication::setStyle(new DriverStyle);
}

}  // namespace qtdriver
