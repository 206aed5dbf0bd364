#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QImage;
class VirtualDisplay;

// How long anything the viewer does on one key press may take, and how often to look.
constexpr int waitMs = 30000;
constexpr int pollMs = 100;

// Polls the condition, processing events in between, until it holds or timeoutMs pass.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = waitMs);

// The xdotool search conditions that find the About dialog.
QStringList aboutTitle();

// The real viewer on a virtual display, driven as a person would: started, sent key presses
// (xdotool), looked at (xdotool's window search, ImageMagick's import) and quit from its menu.
// Every call that returns false leaves the reason in why().
class ViewerDriver
{
public:
    ViewerDriver(const VirtualDisplay &display, const QString &artefacts);
    ~ViewerDriver();
    ViewerDriver(const ViewerDriver &) = delete;
    ViewerDriver &operator=(const ViewerDriver &) = delete;

    // Finds xdotool and import; false (with why) when one is not installed.
    bool findTools();

    // A file of the artefacts folder, where screenshots and the viewer's output are kept.
    QString artefact(const QString &name) const;

    // Starts the viewer with this environment in the working folder and waits for its main
    // window; its output goes to the artefact viewer-N.log of the Nth start.
    bool start(const QProcessEnvironment &environment, const QString &workingFolder);
    // File, Quit through the keyboard; true when the viewer then ended normally.
    bool quit();
    // Ends a viewer still running after a failure.
    void kill();
    const QProcess &viewer() const { return process; }
    // The X window id of the main window, once started.
    QString mainWindow() const { return mainWindowId; }

    bool xdotool(const QStringList &arguments, QByteArray *output = nullptr);
    bool key(const QStringList &keys);
    QStringList visibleWindows(const QStringList &conditions);
    QStringList openPopups();
    bool waitForPopup(QString *popup, const QString &unlike = QString());
    bool waitForNoPopup();
    bool focusMainWindow();
    std::optional<QRect> windowGeometry(const QString &window);
    // The whole screen, kept as the artefact name.png.
    bool screenshot(const QString &name, QImage *shot);

    QString why() const { return reason; }
    void setWhy(const QString &why) { reason = why; }

private:
    const VirtualDisplay &display;
    QString artefacts;
    QString xdotoolProgram;
    QString importProgram;
    QProcess process;
    int runs = 0;
    QString mainWindowId;
    QString reason;
};
