#pragma once

#include <functional>

class MainWindow;

// The viewer's start, the same for the program and for whatever starts it as the program does:
// what must come before the application object, the application object with the product's
// identity, the main window, and the event loop until the window closes.
class ViewerStart
{
public:
    ViewerStart() = delete;

    // Runs the viewer and returns the event loop's exit code. beforeShow, when given, is handed
    // the window just before it is shown.
    static int run(int &argc, char **argv,
                   const std::function<void(MainWindow &)> &beforeShow = nullptr);
};
