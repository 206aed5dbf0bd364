#pragma once

#include "testing/xdriver/virtualdisplay.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

class QImage;

// How long anything the viewer does on one key press may take, and how often to look.
constexpr int waitMs = 30000;
constexpr int pollMs = 100;

// Polls the condition, processing events in between, until it holds or timeoutMs pass.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = waitMs);

// The real viewer on a private X server, driven as a person would: started in a world of its own
// (a temporary home, XDG folders, a Windows font folder and a working folder whose trace log is
// turned on), sent key presses (xdotool), looked at (xdotool's window search, xprop, ImageMagick's
// import, the trace log) and quit. Every call that returns false leaves the reason in why().
class ViewerDriver
{
public:
    explicit ViewerDriver(const QString &artefacts);
    ~ViewerDriver();
    ViewerDriver(const ViewerDriver &) = delete;
    ViewerDriver &operator=(const ViewerDriver &) = delete;

    // Empties the artefacts folder, finds the X tools (false, naming the missing one and its
    // Debian package), makes the world with these further folders in it and starts the X server.
    bool setUp(const QStringList &folders);
    // Ends the viewer and the X server, and keeps the viewer's trace log and settings among the
    // artefacts.
    void tearDown();

    // A file or folder of the world.
    QString at(const QString &relative) const { return world.filePath(relative); }
    // Starts the viewer without SystemRoot from now on, as on a system without Windows: its
    // installed fonts are then those of the user's own font folder, which fontconfig reads too.
    void useUserFontFolder() { windowsFontFolder = false; }
    // Starts the viewer with this variable in its environment from now on.
    void setViewerVariable(const QString &name, const QString &value)
    {
        extraVariables.insert(name, value);
    }
    // The folder of the installed fonts: inside the Windows folder that SystemRoot names, or the
    // user's own font folder.
    QString fontsFolder() const
    {
        return at(windowsFontFolder ? QStringLiteral("windows/Fonts")
                                    : QStringLiteral("data/fonts"));
    }
    QString settingsFile() const { return at(QStringLiteral("config/Quibron/Quibron.conf")); }
    QString traceLog() const { return at(QStringLiteral("work/trace.log")); }
    // A file of the artefacts folder, where screenshots and the viewer's output are kept.
    QString artefact(const QString &name) const;
    const VirtualDisplay &display() const { return x; }

    // Starts the viewer in the world and waits for its main window; its output goes to the
    // artefact viewer-N.log of the Nth start.
    bool start();
    // File, Quit through the keyboard; true when the viewer then ended normally.
    bool quit();
    // Ctrl+Q to the focused window; true when the viewer then ended normally.
    bool quitWithShortcut();
    // Ends a viewer still running after a failure.
    void kill();
    // The X window id of the main window, once started.
    QString mainWindow() const { return mainWindowId; }

    bool xdotool(const QStringList &arguments, QByteArray *output = nullptr);
    bool key(const QStringList &keys);
    QStringList visibleWindows(const QStringList &conditions);
    bool waitForPopup(QString *popup, const QString &unlike = QString(), int timeoutMs = waitMs);
    bool waitForNoPopup();
    // Gives the main window the X input focus; for a bare server, where nothing else does.
    bool focusMainWindow();
    // Asks the window manager to activate the window, as a click on it would.
    bool activate(const QString &window);
    std::optional<QRect> windowGeometry(const QString &window);
    // The whole screen, kept as the artefact name.png.
    bool screenshot(const QString &name, QImage *shot = nullptr);

    // Alt+F; true once the File menu is open, with its window in menu.
    bool openFileMenu(QString *menu);
    // Opens Help from the File menu, as the keyboard has to: "Help" has no mnemonic.
    bool openHelpMenu();
    // About in the open Help menu; true once the About dialog is shown.
    bool chooseAbout();
    bool closeAbout();
    // The About dialog's window; empty when none is shown.
    QString aboutDialog();

    // The one error dialog the viewer shows; empty when there is none.
    QString errorDialog();
    // OK on the error dialog; true once it is gone.
    bool dismissErrorDialog(const QString &dialog);
    // True when no error dialog shows up within timeoutMs; otherwise keeps a screenshot.
    bool errorDialogStaysAway(int timeoutMs);

    // The size of the trace log, to read what comes after it.
    qint64 traceEnd() const;
    // The entries ("label: value") of the complete lines of the trace log from offset on.
    QStringList traceSince(qint64 offset) const;
    bool waitForTrace(const QString &entry, qint64 offset);
    // Waits for the list to trace the font file as its current row.
    bool waitForRow(const QString &list, const QString &path, qint64 offset);
    // How many failures the viewer has traced as "error()" so far.
    int tracedErrors() const;

    QString why() const { return reason; }
    void setWhy(const QString &why) { reason = why; }

private:
    QProcessEnvironment viewerEnvironment() const;
    bool ended(const QString &how);
    QStringList openPopups();

    QTemporaryDir world;
    VirtualDisplay x;
    QString artefacts;
    QString xdotoolProgram;
    QString importProgram;
    QProcess process;
    int runs = 0;
    QString mainWindowId;
    QString reason;
    bool windowsFontFolder = true;
    QProcessEnvironment extraVariables;
};
