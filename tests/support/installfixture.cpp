/*
 * Builds a temporary font installation, points the environment variables at it and then runs a
 * main window inside it. The constructor makes the folders, open() creates the window, and the
 * remaining methods look into that window, so open() has to be called before them.
 */
#include "tests/support/installfixture.h"

#include "tests/support/activewindow.h"

#include <QDir>
#include <QErrorMessage>
#include <QFileInfo>
#include <QSettings>
#include <QTextEdit>

InstallFixture::InstallFixture(Kind kind)
    : systemRoot("SystemRoot", kind == WindowsFonts ? root.path() : QString()),
      dataHome("XDG_DATA_HOME", root.filePath(QStringLiteral("data"))),
      fontFolder(kind == WindowsFonts ? root.filePath(QStringLiteral("Fonts"))
                                      : root.filePath(QStringLiteral("data/fonts")))
{
    QDir().mkpath(fontFolder);
    QDir().mkpath(source());
}

// The window goes before the folders and the environment that it was built with.
InstallFixture::~InstallFixture() = default;

bool InstallFixture::isValid() const
{
    return root.isValid() && QFileInfo(source()).isDir();
}

MainWindow &InstallFixture::open(const QString &listedFolder)
{
    // The setting must be stored before the window is built on the next line, which is to list
    // this folder.
    QSettings().setValue(QStringLiteral("lastFolder"), listedFolder);
    window = std::make_unique<MainWindow>();
    return *window;
}

bool InstallFixture::showAndActivate()
{
    return showActive(*window);
}

QErrorMessage *InstallFixture::errorDialog() const
{
    return window->findChild<QErrorMessage *>();
}

QString InstallFixture::shownMessage() const
{
    const QErrorMessage *dialog = errorDialog();
    // A dialog that exists but is hidden counts as no message.
    if (!dialog || !dialog->isVisible())
        return QString();
    const QTextEdit *view = dialog->findChild<QTextEdit *>();
    return view ? view->toPlainText() : QString();
}
