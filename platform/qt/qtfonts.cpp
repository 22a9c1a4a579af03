// Fonts and text measure: the client windows' fixed-pitch font, the dialog font, and
// the metrics and widths the core asks for.
#include "platform/qt/qtinternal.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

namespace qtdriver {

const QFont& QtDriver::Font()
{
    EnsureApplication();
    if (!font_) {
        AwaitFontConfig();
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPointSize(10);
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
        // Whole-pixel advances, so that text keeps to the column grid of the views.
        font.setHintingPreference(QFont::PreferFullHinting);
        if (!QFontInfo(font).fixedPitch())
            font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font_ = font;
    }
    return *font_;
}

FontMeasure& QtDriver::MeasureFor(const Window& window)
{
    EnsureApplication();
    if (window.kind == WindowKind::Client) {
        // The client font is made once and never changes: no need to compare it again.
        if (!clientMeasure_.InUse())
            clientMeasure_.Use(Font());
        return clientMeasure_;
    }
    dialogMeasure_.Use(QApplication::font());
    return dialogMeasure_;
}

FONTMETRICS QtDriver::QueryFontMetrics(const Window& window)
{
    if (abandoned_)
        return FONTMETRICS{};
    return MeasureFor(window).Metrics();
}

LONG QtDriver::TextWidth(const Window& window, const char* text, LONG count)
{
    if (text == nullptr || count <= 0 || abandoned_)
        return 0;
    return MeasureFor(window).Width(text, count);
}

void QtDriver::DialogFontUnits(LONG& avgCharWidth, LONG& charHeight)
{
    if (abandoned_) {
        avgCharWidth = charHeight = 0;
        return;
    }
    EnsureApplication();
    const QFontMetrics fm(QApplication::font());
    avgCharWidth = fm.averageCharWidth();
    charHeight = fm.height();
}

QFont ClientFont() { return Instance().Font(); }

}  // namespace qtdriver
