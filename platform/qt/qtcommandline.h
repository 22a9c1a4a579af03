// The program's command line for the Qt driver, so that Qt's standard options
// (-platform, -display, -style, ...) reach the QApplication the driver creates. The
// executable's main hands it over before the program starts; without it the driver
// gives Qt the program's name alone. No Qt header is needed to call it.
#pragma once

namespace qtdriver {

// argv[0] to argv[argc - 1]; the strings must stay valid while the program runs
// (main's own argv does). Qt removes the options it takes from the driver's copy.
void SetCommandLine(int argc, char** argv);

}  // namespace qtdriver
