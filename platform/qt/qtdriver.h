// The Qt driver: shows the core's windows as Qt widgets and reports the user's input.
// This header is for tests and small tools; the program itself never includes it.
#pragma once

#include "platform/core/core.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStyle>

#include <cstdint>
#include <string>
#include <vector>

class QScrollBar;
class QWidget;

namespace qtdriver {

// The widget that shows a window of the core, or nullptr (not shown, or not a widget:
// desktop, title bar).
QWidget* WidgetFor(HWND hwnd);
// The window of the core an object shows: the widget's own, or its nearest ancestor's;
// NULLHANDLE for none.
HWND HandleOf(const QObject* object);

// An ICONDEF as an ARGB32 image of its own size: colour pixels where the AND mask is 0,
// transparent where it is 1.
QImage IconImage(const ICONDEF& icon);

// Code page 850 bytes to characters and back; a character outside the code page
// becomes '?'.
QString FromCp850(const char* bytes, int count);
QString FromCp850(const std::string& bytes);
std::string ToCp850(const QString& text);

// The colour of an index of the default colour table as the client windows paint it.
QColor ColourFor(LONG index);

// The fixed-pitch font the client windows draw with.
QFont ClientFont();

// Where a part of a scroll bar (an arrow, the slider, the groove, a page area) lies, in
// the bar's own coordinates, as its style draws it.
QRect BarPart(const QScrollBar* bar, QStyle::SubControl part);

// One tone as 16-bit mono samples at `sampleRate`, a sine wave of `frequency` Hz
// lasting `durationMs`; what Beep plays.
std::vector<std::int16_t> ToneSamples(ULONG frequency, ULONG durationMs, unsigned sampleRate);

}  // namespace qtdriver
