#include "mainwindow/sampledrawing.h"

#include "sampleview/sampleview.h"

SampleDrawing::SampleDrawing(SampleView *view) : view(view) {}

void SampleDrawing::show(const QModelIndex &item, const QString &newFontPath,
                         const QString &newText)
{
    view->clear();
    QString drawnText;
    if (!newFontPath.isEmpty()) {
        view->setFontPath(newFontPath);
        view->setPlainText(newText);
        drawnText = newText;
    }
    shownItem = item;
    // Another font or another text is a new drawing, whose failures the user has not seen yet.
    const QString drawnFont = newFontPath.isEmpty() ? fontPath : newFontPath;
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
