#pragma once

#include "fontlist/fontlistwidget.h"
#include "mainwindow/mainwindow.h"
#include "tests/support/environmentoverride.h"
#include "tests/support/formchild.h"
#include "tests/support/mainwindowform.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class QErrorMessage;

// A temporary root with a font folder for the installed fonts and a folder "src" for the others.
// With a Windows root, SystemRoot names the root and the font folder is its "Fonts"; otherwise
// SystemRoot is absent and the font folder is "fonts" of the root's data folder.
class InstallFixture
{
public:
    enum Kind
    {
        WindowsFonts,
        UserFonts
    };

    explicit InstallFixture(Kind kind = WindowsFonts);
    ~InstallFixture();
    Q_DISABLE_COPY(InstallFixture)

    bool isValid() const;
    QString rootPath() const { return root.path(); }
    QString fonts() const { return fontFolder; }
    QString source() const { return root.filePath(QStringLiteral("src")); }
    QString font(const QString &name) const { return fontFolder + QLatin1Char('/') + name; }
    QString sourceFont(const QString &name) const { return source() + QLatin1Char('/') + name; }

    // Builds the window with the not-installed list showing the given folder.
    MainWindow &open(const QString &listedFolder);
    MainWindow &mainWindow() { return *window; }
    // The window's widgets that the tests drive.
    MainWindowForm form() const { return MainWindowForm(*window); }
    // The window's two font lists, by the object names the form gives them.
    FontListWidget *listWidget() { return formChild<FontListWidget>(window.get(), "listWidget"); }
    FontListWidget *customListWidget()
    {
        return formChild<FontListWidget>(window.get(), "customListWidget");
    }

    bool showAndActivate();

    QErrorMessage *errorDialog() const;

    // The text of the error dialog while it is shown; empty while it is not.
    QString shownMessage() const;

private:
    QTemporaryDir root;
    EnvironmentOverride systemRoot;
    EnvironmentOverride dataHome;
    QString fontFolder;
    std::unique_ptr<MainWindow> window;
};
