#pragma once

#include <QString>
#include <QTextEdit>

// Shows its document's text drawn by GD in one font file, ten characters to a line, with the
// mascot in the bottom-right corner. QTextEdit's own drawing of the text is never used.
class SampleView : public QTextEdit
{
    Q_OBJECT

public:
    explicit SampleView(QWidget *parent = nullptr);
    ~SampleView() override;

    void setFontPath(const QString &path);
    QString getFontPath() const;

    // The pieces that the text is drawn in: at most ten characters each, never splitting a
    // character outside the Basic Multilingual Plane; an empty text is one empty piece.
    static QStringList chunksOf(const QString &text);
    // The bytes that GD is given for a piece of text: UTF-8, with every "&" written as a
    // character reference so that GD shows exactly what was typed, and every character outside
    // the Basic Multilingual Plane (and every lone surrogate) as U+FFFD, which GD can decode.
    static QByteArray gdText(const QString &chunk);

signals:
    void error(const QString &message);

protected:
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void renderText();
    void renderChunk(const QString &chunk, int y);

    QString fontPath;
};
