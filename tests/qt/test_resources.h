// Ids of the Qt driver tests' resources (test_resources.cpp).
#pragma once

#include "platform/api/winsys.h"

constexpr USHORT CMD_HELP = 2;
constexpr USHORT CMD_YEAR = 11;
constexpr USHORT CMD_EXIT = 14;
constexpr USHORT CMD_ABOUT = 15;
constexpr ULONG PICK_DIALOG = 100;
constexpr ULONG ABOUT_DIALOG = 500;
constexpr ULONG NO_ICON_DIALOG = 600;  // its icon control names an icon there is not
constexpr ULONG LINES_DIALOG = 700;    // a heading, and a line of two texts, the right first
constexpr USHORT PICK_ENTRY = 201;
constexpr USHORT PICK_LIST = 202;
