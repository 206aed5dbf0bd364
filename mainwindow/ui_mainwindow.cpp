/*
 * Builds the main window's widgets in code and hands them to the caller through the Ui_MainWindow
 * pointers. setupUi creates the objects, places them in one grid, then adds buddies, tab order and
 * menus, which need both of their ends to exist. It ends by having retranslateUi fill in the
 * visible texts and by connecting slots by object name. The colours come from a table that
 * windowPalette turns into a QPalette for the window.
 */
#include "ui_mainwindow.h"

#include "fontlistwidget.h"
#include "sampleview.h"

#include <QCoreApplication>
#include <QIcon>
#include <QMetaObject>
#include <QPalette>

namespace {

// The table below fills this by position and the three colours share one type, so swapping members
// would silently swap states.
struct PaletteEntry
{
    QPalette::ColorRole role;
    QColor active;
    QColor inactive;
    QColor disabled;
};

// The window's light, flat look: the same greys in every state, with the classic blue
// highlight that turns beige while the window is inactive.
QPalette windowPalette()
{
    const QColor black(0, 0, 0), white(255, 255, 255), grey(123, 123, 123), face(247, 247, 247),
        midlight(251, 251, 251), blue(49, 106, 197);
    // HighlightedText goes black while the window is inactive because Highlight is then beige, on
    // which white would hardly show; change the two rows together. Disabled text turns grey, and
    // Base drops from white to the face colour.
    const PaletteEntry entries[] = {
        {QPalette::WindowText, black, black, grey},
        {QPalette::Button, face, face, face},
        {QPalette::Light, white, white, white},
        {QPalette::Midlight, midlight, midlight, midlight},
        {QPalette::Dark, grey, grey, grey},
        {QPalette::Mid, QColor(165, 165, 165), QColor(165, 165, 165), QColor(165, 165, 165)},
        {QPalette::Text, black, black, grey},
        {QPalette::BrightText, white, white, white},
        {QPalette::ButtonText, black, black, grey},
        {QPalette::Base, white, white, face},
        {QPalette::Window, face, face, face},
        {QPalette::Shadow, black, black, black},
        {QPalette::Highlight, blue, QColor(236, 233, 216), blue},
        {QPalette::HighlightedText, white, black, white},
        {QPalette::Link, QColor(0, 0, 255), QColor(0, 0, 255), QColor(0, 0, 255)},
        {QPalette::LinkVisited, QColor(255, 0, 255), QColor(255, 0, 255), QColor(255, 0, 255)},
        {QPalette::AlternateBase, midlight, midlight, face},
    };
    // Starts with no role set: a role missing from the table, such as ToolTipBase, is resolved by
    // Qt from the palette the window would otherwise have.
    QPalette palette;
    for (const PaletteEntry &entry : entries) {
        palette.setBrush(QPalette::Active, entry.role, QBrush(entry.active, Qt::SolidPattern));
        palette.setBrush(QPalette::Inactive, entry.role, QBrush(entry.inactive, Qt::SolidPattern));
        palette.setBrush(QPalette::Disabled, entry.role, QBrush(entry.disabled, Qt::SolidPattern));
    }
    return palette;
}

} // namespace

void Ui_MainWindow::setupUi(QMainWindow *MainWindow)
{
    if (MainWindow->objectName().isEmpty())
        MainWindow->setObjectName(QStringLiteral("MainWindow"));
    // 862 x 533 is also the minimum set below, so the user can enlarge the window up to 1280 x
    // 1024 but not shrink it past this.
    MainWindow->resize(QSize(862, 533).expandedTo(MainWindow->minimumSizeHint()));
    QSizePolicy sizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    sizePolicy.setHorizontalStretch(0);
    sizePolicy.setVerticalStretch(0);
    sizePolicy.setHeightForWidth(MainWindow->sizePolicy().hasHeightForWidth());
    MainWindow->setSizePolicy(sizePolicy);
    MainWindow->setMinimumSize(QSize(862, 533));
    MainWindow->setMaximumSize(QSize(1280, 1024));
    MainWindow->setPalette(windowPalette());
    MainWindow->setWindowIcon(QIcon(QStringLiteral(":/images/mac/logo32.png")));

    action_Quit = new QAction(MainWindow);
    action_Quit->setObjectName(QStringLiteral("action_Quit"));
    action_Quit->setIcon(QIcon(QStringLiteral(":/images/mac/exit.png")));
    action_About = new QAction(MainWindow);
    action_About->setObjectName(QStringLiteral("action_About"));
    action_About->setIcon(QIcon(QStringLiteral(":/images/mac/logo32.png")));

    centralwidget = new QWidget(MainWindow);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    widget = new QWidget(centralwidget);
    widget->setObjectName(QStringLiteral("widget"));
    // No layout ties this widget to centralwidget: unless other code sets its geometry, it keeps
    // 848 x 490 when the window grows, and the grid shares out only that space.
    widget->setGeometry(QRect(0, 0, 848, 490));
    // Three columns by five rows. The folder field and its button take columns 0 and 1, which the
    // lists span together; textEdit, at row 2 with a span of 3, covers rows 2 to 4 beside the
    // upper list, the label and the lower list.
    gridLayout = new QGridLayout(widget);
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(9, 9, 9, 9);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    fontFolderLabel = new QLabel(widget);
    fontFolderLabel->setObjectName(QStringLiteral("fontFolderLabel"));
    gridLayout->addWidget(fontFolderLabel, 0, 0, 1, 1);

    textEdit = new SampleView(widget);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setMinimumSize(QSize(300, 0));
    // Blocks typing only: SampleDrawing::show still replaces the text with setPlainText, and
    // SampleView paints from that document.
    textEdit->setReadOnly(true);
    gridLayout->addWidget(textEdit, 2, 2, 3, 1);

    sampleText = new QLineEdit(widget);
    sampleText->setObjectName(QStringLiteral("sampleText"));
    sampleText->setMinimumSize(QSize(491, 24));
    gridLayout->addWidget(sampleText, 1, 2, 1, 1);

    fontFolder = new QLineEdit(widget);
    fontFolder->setObjectName(QStringLiteral("fontFolder"));
    fontFolder->setMinimumSize(QSize(300, 24));
    fontFolder->setMaximumSize(QSize(261, 24));
    fontFolder->setBaseSize(QSize(261, 0));
    gridLayout->addWidget(fontFolder, 1, 0, 1, 1);

    sampleTextLabel = new QLabel(widget);
    sampleTextLabel->setObjectName(QStringLiteral("sampleTextLabel"));
    gridLayout->addWidget(sampleTextLabel, 0, 2, 1, 1);

    fontFolderButton = new QToolButton(widget);
    fontFolderButton->setObjectName(QStringLiteral("fontFolderButton"));
    fontFolderButton->setMinimumSize(QSize(0, 24));
    fontFolderButton->setIcon(QIcon(QStringLiteral(":/images/mac/fileopen.png")));
    gridLayout->addWidget(fontFolderButton, 1, 1, 1, 1);

    installedlabel = new QLabel(widget);
    installedlabel->setObjectName(QStringLiteral("installedlabel"));
    gridLayout->addWidget(installedlabel, 3, 0, 1, 2);

    customListWidget = new FontListWidget(widget);
    customListWidget->setObjectName(QStringLiteral("customListWidget"));
    customListWidget->setBaseSize(QSize(329, 681));
    customListWidget->setTabKeyNavigation(true);
    gridLayout->addWidget(customListWidget, 2, 0, 1, 2);

    listWidget = new FontListWidget(widget);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    listWidget->setBaseSize(QSize(329, 681));
    listWidget->setFocusPolicy(Qt::StrongFocus);
    listWidget->setTabKeyNavigation(true);
    // SelectionKeeper looks at just the first selected item of a list, so a second one would go
    // unnoticed.
    listWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    listWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridLayout->addWidget(listWidget, 4, 0, 1, 2);

    MainWindow->setCentralWidget(centralwidget);

    menubar = new QMenuBar(MainWindow);
    menubar->setObjectName(QStringLiteral("menubar"));
    menubar->setGeometry(QRect(0, 0, 862, 21));
    menuHelp = new QMenu(menubar);
    menuHelp->setObjectName(QStringLiteral("menuHelp"));
    menu_File = new QMenu(menubar);
    menu_File->setObjectName(QStringLiteral("menu_File"));
    MainWindow->setMenuBar(menubar);

    statusbar = new QStatusBar(MainWindow);
    statusbar->setObjectName(QStringLiteral("statusbar"));
    statusbar->setGeometry(QRect(0, 514, 862, 19));
    MainWindow->setStatusBar(statusbar);

    // A label's mnemonic moves the focus to its buddy. For a list that focus arrives with
    // ShortcutFocusReason, on which SelectionKeeper selects and draws the list's current item.
    fontFolderLabel->setBuddy(fontFolder);
    sampleTextLabel->setBuddy(sampleText);
    // The mnemonic of "Installed Fonts" leads to the upper list on purpose: the label sits
    // between the two lists.
    installedlabel->setBuddy(customListWidget);
    // Each call puts its second widget right after its first, so the chain is built front to back:
    // lower list, folder field, button, upper list, sample field, sample view.
    QWidget::setTabOrder(listWidget, fontFolder);
    QWidget::setTabOrder(fontFolder, fontFolderButton);
    QWidget::setTabOrder(fontFolderButton, customListWidget);
    QWidget::setTabOrder(customListWidget, sampleText);
    QWidget::setTabOrder(sampleText, textEdit);

    // These calls, not the order of creation, put File before Help; being a child of the menu bar
    // does not show a menu there.
    menubar->addAction(menu_File->menuAction());
    menubar->addAction(menuHelp->menuAction());
    menuHelp->addAction(action_About);
    menu_File->addAction(action_Quit);

    retranslateUi(MainWindow);

    // Finds children by object name, so it has to follow the setObjectName calls above.
    QMetaObject::connectSlotsByName(MainWindow);
}

// Sets texts only, so it can run again after a language change without rebuilding the form. A text
// without a translation in the "MainWindow" context comes out as the source string given here.
void Ui_MainWindow::retranslateUi(QMainWindow *MainWindow)
{
    MainWindow->setWindowTitle(QCoreApplication::translate("MainWindow", "MainWindow"));
    action_Quit->setText(QCoreApplication::translate("MainWindow", "&Quit"));
    action_About->setText(QCoreApplication::translate("MainWindow", "&About"));
    fontFolderLabel->setText(QCoreApplication::translate("MainWindow", "&Not installed fonts"));
    sampleTextLabel->setText(QCoreApplication::translate("MainWindow", "&Sample Text"));
    fontFolderButton->setText(QString());
    installedlabel->setText(QCoreApplication::translate("MainWindow", "&Installed Fonts"));
    menuHelp->setTitle(QCoreApplication::translate("MainWindow", "Help"));
    menu_File->setTitle(QCoreApplication::translate("MainWindow", "&File"));
}
