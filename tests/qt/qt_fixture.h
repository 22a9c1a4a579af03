// The Qt driver's test fixture: the core with the Qt driver on the offscreen platform,
// a main window of a recording test class, and a script of steps run whenever the core
// waits for input (from a timer, inside the driver's WaitForInput).
#pragma once

#include "platform/core/core.h"
#include "platform/qt/qtdriver.h"
#include "tests/qt/test_resources.h"
#include "tests/support/message_log.h"

#include <gtest/gtest.h>

#include <functional>
#include <source_location>
#include <string>
#include <vector>

class QWidget;

using Message = talvo_test::Message;

// What the test client draws on WM_PAINT (the whole window given); nothing when empty.
extern std::function<void(HPS hps, const RECTL& window)> clientPainter;

class QtDriverTest : public ::testing::Test {
protected:
    // A step's run returns true when it is done; false makes it run again at the next
    // idle moment (for something the window system delivers later). A step that is not
    // done within a generous deadline fails the test, naming where it was written.
    struct Step {
        std::function<bool()> run;
        std::string what;
    };
    static Step Do(std::function<void()> action,
                   std::source_location where = std::source_location::current());
    static Step Until(std::function<bool()> condition,
                      std::source_location where = std::source_location::current());
    // Waits until the main window is on the screen where the desktop put it and the
    // core has its geometry: a window manager places and frames a window after it is
    // shown, and a test of what the window shows starts from there.
    Step Settled() const;

    void SetUp() override;
    void TearDown() override;

    // Runs the steps while `body` runs the core's loops. Without a body the main message
    // loop runs and ends after the last step.
    void Drive(std::vector<Step> steps, std::function<void()> body = {});

    // The client's messages of one kind, or all of them, in arrival order, and
    // forgetting them.
    static std::vector<Message> Received(ULONG msg);
    static std::vector<Message> Received();
    static void Forget();

    QWidget* FrameWidget() const { return qtdriver::WidgetFor(frame_); }
    QWidget* ClientWidget() const { return qtdriver::WidgetFor(client_); }
    HWND Bar(bool vertical) const;

    HAB hab_ = 0;
    HWND frame_ = NULLHANDLE;
    HWND client_ = NULLHANDLE;
};
