#include "fontlistwidget.h"

#include "fontitem.h"
#include "freetypeface.h"
#include "freetypelibrary.h"
#include "quibron.h"
#include "trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QSettings>

#include <optional>

namespace {

// Font files are recognised by their suffix alone, compared exactly.
QStringList acceptedSuffixes()
{
    return QStringLiteral("ttf,bin,TTF,BIN,pfa,pfb,PFA,PFB").split(QLatin1Char(','));
}

// The text after the last "." of a file name; empty when there is none.
QStringView suffixOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QStringView() : QStringView(name).mid(dot + 1);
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
    const FreeTypeLibrary library;
    QSettings().setValue(QStringLiteral("FileSelector/LastFolder"), folder);
    clear();

    if (!library) {
        trace(QStringLiteral("error-init,fill"),
              QStringLiteral("FreeType could not be initialised, error %1").arg(library.error()),
              QStringLiteral("R"));
        showPlaceholder();
        trace(QStringLiteral("folder-1"), folder, QStringLiteral("N"));
        return;
    }

    // An empty folder string would list the current directory; it names no folder at all.
    // The listing brings each entry's file type along, so telling a file from a pipe below
    // costs no second look at the file system.
    QFileInfoList entries =
        folder.isEmpty()
            ? QFileInfoList()
            : QDir(folder).entryInfoList(QDir::AllEntries, QDir::DirsFirst | QDir::Name);
    const QStringList suffixes = acceptedSuffixes();
    const bool endsWithSeparator =
        folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator());
    const QString prefix = endsWithSeparator ? folder : folder + QLatin1Char('/');
    const QIcon icon(imageDir + QStringLiteral("/ttfont.png"));
    const QString traceKind = QStringLiteral("N");

    int appended = 0;
    while (!entries.isEmpty()) {
        // Each entry is let go as soon as it is read, so that the items take up its memory
        // instead of heaping up above the whole listing.
        const QFileInfo info = entries.takeFirst();
        const QString entry = info.fileName();
        const QStringView suffix = suffixOf(entry);
        if (suffix.isEmpty() || !suffixes.contains(suffix))
            continue;

        const QString path = QDir::toNativeSeparators(prefix + entry);
        // The listing keeps a link to a pipe or a device, and opening a pipe blocks FreeType
        // for good: only a regular file, or a link to one, is opened. Anything else is listed
        // as a file that cannot be read.
        std::optional<FreeTypeFace> face;
        if (info.isFile())
            face.emplace(library.get(), QFile::encodeName(path).constData());
        QString text;
        if (face && *face) {
            text = QString::fromLatin1((*face)->family_name) + QStringLiteral("->") +
                   QString::fromLatin1((*face)->style_name);
        } else {
            const FT_Error openError = face ? face->error() : FT_Err_Cannot_Open_Resource;
            trace(QStringLiteral("error-0,fill"), openError, QStringLiteral("R"));
            // Listed all the same, so that the user sees the file and can remove it.
            text = tr("%1 (cannot be read)").arg(entry);
        }

        // The file's name is the end of its path, the native separators being one character
        // each.
        auto *item = new FontItem(icon, text, path, path.size() - entry.size());
        trace(QStringLiteral("data-0"), item->text(), traceKind);
        trace(QStringLiteral("data-1"), item->data(FontPathRole).toString(), traceKind);
        trace(QStringLiteral("data-2"), item->toolTip(), traceKind);

        if (const FT_Error doneError = face ? face->done() : 0)
            trace(QStringLiteral("error-1,fill"), doneError, QStringLiteral("R"));
        insertItem(count(), item);
        ++appended;
    }
    if (appended == 0)
        showPlaceholder();
    trace(QStringLiteral("folder-1"), folder, QStringLiteral("N"));
}

void FontListWidget::showPlaceholder()
{
    addItem(tr("Fonts not found.."));
}
