#include "fontlist/fontlistwidget.h"

#include "core/application/applicationsettings.h"
#include "core/fonts/fontfolderscanner.h"
#include "fontlist/fontitem.h"
#include "images/imagedir.h"
#include "trace/settingsstoreguard.h"
#include "trace/trace.h"

#include <QHelpEvent>
#include <QIcon>
#include <QSettings>
#include <QToolTip>

namespace {

// The rich text that shows a file's name exactly as it is, whatever characters it holds.
QString plainToolTip(const QString &fileName)
{
    return QStringLiteral("<p style='white-space:pre'>") + fileName.toHtmlEscaped() +
           QStringLiteral("</p>");
}

} // namespace

FontListWidget::FontListWidget(QWidget *parent) : QListWidget(parent)
{
    // Every row is one icon and one line of text in the list's font, so all rows are as high as
    // the first: the view lays out a fill of any size without asking each row for its size.
    setUniformItemSizes(true);
}

FontListWidget::~FontListWidget() = default;

void FontListWidget::fill(const QString &folder)
{
    trace(QStringLiteral("folder-0"), folder, QStringLiteral("N"));
    const FontFolderScanner scanner;
    const QVariantMap filled = ApplicationSettings::filledFolderValues(folder);
    if (SettingsStoreGuard::writable(QStringLiteral("fill"), filled)) {
        QSettings settings;
        ApplicationSettings::write(settings, filled);
    }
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

        // The file's name is the end of its path, the native separators being one character
        // each.
        auto *item =
            new FontItem(icon, text, entry.path, entry.path.size() - entry.fileName.size());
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

bool FontListWidget::viewportEvent(QEvent *event)
{
    // The tool tip role holds the file's name as it is, and the item view would show it as rich
    // text whenever it looks like markup: a file named "<b>x.ttf" would show a bold "x.ttf".
    if (event->type() != QEvent::ToolTip)
        return QListWidget::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QListWidgetItem *item = itemAt(help->pos());
    const QString name = item ? item->toolTip() : QString();
    if (name.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), plainToolTip(name), viewport(), visualItemRect(item));
    }
    return true;
}

void FontListWidget::showPlaceholder()
{
    addItem(tr("Fonts not found.."));
}
