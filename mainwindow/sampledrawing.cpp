#include "mainwindow/sampledrawing.h"

#include "sampleview/sampleview.h"

SampleDrawing::SampleDrawing(SampleView *view) : view(view) {}

void SampleDrawing::show(const QModelIndex &item, const QString &newFontPath,
                         const QString &newText)
{
    view->clear();
    // A font that the user can no longer see picked would fail at the next paint: the file
    // of a removed font is gone.
    if (!item.isValid())
        view->setFontPath(QString());
    QString drawnText;
    if (!newFontPath.isEmpty()) {
        view->setFontPath(newFontPath);
        view->setPlainText(newText);
        drawnText = newText;
    }
    shownItem = item;
    shownModel = item.model();
    shownRow = item.row();
    // Another font or another text is a new drawing, whose failures the user has not seen yet.
    const QString drawnFont =
        !newFontPath.isEmpty() ? newFontPath : (item.isValid() ? fontPath : QString());
    if (drawnFont != fontPath || drawnText != text) {
        fontPath = drawnFont;
        text = drawnText;
        failures.clear();
    }
}

bool SampleDrawing::isNewFailure(const QString &message)
{
    if (failures.contains(message))
        return false;
    failures.append(message);
    return true;
}
