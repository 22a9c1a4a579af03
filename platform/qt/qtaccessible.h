// What assistive technology reads of the client windows: each client widget is a pane
// named after its view, holding the page its last paint drew as text, one line a drawn
// line, and as a table of its rows, the tagged texts links whose action double-clicks
// them (qtaccessible.cpp, the objects in qtpageaccessible.h); and what it reads of the
// frame's menu items (qtmenuaccessible.cpp) and of the dialogs (qtdialogaccessible.cpp).
// Internal to the Qt driver.
#pragma once

#include "platform/core/core.h"

class QAction;
class QString;
class QWidget;

namespace qtdriver {

// Makes the client widgets' interfaces: called before each client widget is shown.
void InstallClientAccessibility();
// Makes the interfaces of the dialogs, their entry fields and their static texts
// (qtdialogaccessible.cpp): called before each dialog is shown.
void InstallDialogAccessibility();

// A menu item of a frame's menu bar (or the bar's pull-down) for assistive technology:
// its name without the mnemonic mark and the key name shown, and as its key binding its
// mnemonic, the keys that reach it through the bar, and the frame's accelerator for its
// command. `path` is the mnemonic letters from the bar down, "" where there are none.
void MarkMenuItem(QAction* action, HWND frame, USHORT command, const QString& path);

// The client's page was painted anew: its texts (and so its children) may have changed.
void ClientPagePainted(QWidget* client, const winsys::Window& window);
// The client's window text, its name for assistive technology, changed.
void ClientNameChanged(QWidget* client, const winsys::Window& window);
// The keyboard focus on the client's links moved (or left them).
void ClientLinkFocusChanged(QWidget* client, const winsys::Window& window);

// The text a child of the page shows for a drawn text: its characters, without the
// blanks that pad it to its column.
QString PageText(const winsys::DrawOp& op);

}  // namespace qtdriver
