#pragma once

class QWidget;

// Shows the window and waits until it is the active one, so that setFocus and key clicks
// really reach its widgets. False when it never became active.
bool showActive(QWidget &window);
