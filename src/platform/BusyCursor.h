#pragma once

class QWidget;

// The busy cursor over every window of the editor for as long as the object lives. A message
// box needs the normal pointer: end the scope before showing one. Leaving the scope by a
// failure restores the cursor before the failure's handler runs.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // Whether long work is under way; what arrives meanwhile must not start a command.
    static bool Active();

    // Draws what is waiting to be drawn, such as the part of the window that a closed dialog
    // uncovered, and shows the busy cursor, before work that keeps the window from drawing for
    // a while. Handles no user input, so no command starts in the middle of the one under way.
    // Does nothing while the window is hidden.
    static void DrawPendingPaints(const QWidget& window);
};
