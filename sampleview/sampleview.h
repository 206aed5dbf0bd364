#pragma once

#include <QString>
#include <QStringList>
#include <QTextEdit>

class ChunkRenderer;

// Shows its document's text drawn by GD in one font file, ten characters to a line, with the
// mascot in the bottom-right corner. QTextEdit's own drawing of the text is never used.
class SampleView : public QTextEdit
{
    Q_OBJECT

public:
    explicit SampleView(QWidget *parent = nullptr);
    ~SampleView() override;

    void setFontPath(const QString &path);
    QString fontPath() const;

signals:
    // Every failure to draw a chunk of the text in the font, at every paint.
    void error(const QString &message);
    // A failure that the view has not reported yet for this font and text. A font that cannot
    // be drawn fails again at every paint (an exposure, the focus coming back after the error
    // dialog): the user is to hear of it once per drawing.
    void newFailure(const QString &message);

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void repaintIfChanged();
    void updateFrame();
    void renderText();
    void renderChunk(ChunkRenderer &renderer, const QString &chunk, int y);
    void report(const QString &message);

    // The font file that the text is drawn in.
    QString currentFontPath;
    // The failures reported for this font and the text they were reported for.
    QStringList reported;
    QString reportedText;
    // QTextEdit's text control, whose own repaints (cursor, selection, every edit) are left out;
    // null where this Qt has none.
    QObject *textControl = nullptr;
    // What the last paint drew, and whether a look at what changed since is due.
    QString paintedFontPath;
    QString paintedText;
    bool changeCheckDue = false;
};
