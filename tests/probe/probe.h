// What the probe's files share (see protocol.h for what a client sees).
#pragma once

#include <string>

class QWidget;

namespace talvo_probe {

// The report of the windows, the widgets that show them and the program's state
// (report.cpp); `serial` and `clientPaints` are the probe's counts.
std::string Report(long serial, long clientPaints);

// The main window's client widget, or nullptr.
QWidget* ClientWidget();

}  // namespace talvo_probe
