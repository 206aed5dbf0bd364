#include "fontlistwidget.h"

#include "fontfolderscanner.h"
#include "quibron.h"
#include "settingsstore.h"
#include "trace.h"

#include <QIcon>
#include <QSettings>

FontListWidget::FontListWidget(QWidget *parent) : QListWidget(parent) {}

FontListWidget::~FontListWidget() = default;

void FontListWidget::fill(const QString &folder)
{
    trace(QStringLiteral("folder-0"), folder, QStringLiteral("N"));
    const FontFolderScanner scanner;
    if (SettingsStore::usable(QStringLiteral("fill")))
        QSettings().setValue(QStringLiteral("FileSelector/LastFolder"), folder);
    clear();

    if (const int initError = scanner.initError()) {
        trace(QStringLiteral("error-init,fill"),
              QStringLiteral("FreeType could not be initialised, error %1").arg(initError),
              QStringLiteral("R"));
        showPlaceholder();
        trace(QStringLiteral("folder-1"), folder, QStringLiteral("N"));
        return;
    }

    const QList<FontEntry> entries = scanner.scan(folder);
    const QIcon icon(imageDir + QStringLiteral("/ttfont.png"));
    const QString traceKind = QStringLiteral("N");
    for (const FontEntry &entry : entries) {
        QString text;
        if (entry.isReadable()) {
            text = entry.family + QStringLiteral("->") + entry.styleName;
        } else {
            trace(QStringLiteral("error-0,fill"), entry.openError, QStringLiteral("R"));
            // Listed all the same, so that the user sees the file and can remove it.
            text = tr("%1 (cannot be read)").arg(entry.fileName);
        }

        auto *item = new QListWidgetItem(icon, text);
        item->setData(FontPathRole, entry.path);
        item->setData(Qt::ToolTipRole, entry.fileName);
        trace(QStringLiteral("data-0"), item->text(), traceKind);
        trace(QStringLiteral("data-1"), item->data(FontPathRole).toString(), traceKind);
        trace(QStringLiteral("data-2"), item->toolTip(), traceKind);

        if (entry.doneError)
            trace(QStringLiteral("error-1,fill"), entry.doneError, QStringLiteral("R"));
        insertItem(count(), item);
    }
    if (entries.isEmpty())
        showPlaceholder();
    trace(QStringLiteral("folder-1"), folder, QStringLiteral("N"));
}

void FontListWidget::showPlaceholder()
{
    addItem(tr("Fonts not found.."));
}
