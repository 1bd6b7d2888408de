#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

class QTextDocument;

namespace korvel {

// The line numbers beside the batch editor, read from the editor's own
// layout: each line feed starts a numbered line, drawn at the top right of
// the line's first row, so a wrapped line carries one number. Only the
// lines in view are drawn.
class LineNumberGutter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY documentChanged)
    // The editor's scroll offset and its text's top padding.
    Q_PROPERTY(double contentY READ contentY WRITE setContentY NOTIFY contentYChanged)
    Q_PROPERTY(double textTop READ textTop WRITE setTextTop NOTIFY textTopChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY layoutChanged)
public:
    explicit LineNumberGutter(QQuickItem* parent = nullptr);

    QQuickTextDocument* document() const { return m_document; }
    void setDocument(QQuickTextDocument* document);
    double contentY() const { return m_contentY; }
    void setContentY(double y);
    double textTop() const { return m_textTop; }
    void setTextTop(double top);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    int lineCount() const;

    // The box of a line (from 1) in the gutter's coordinates: its top and
    // the height of all its rows.
    Q_INVOKABLE QRectF lineRect(int line) const;

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void documentChanged();
    void contentYChanged();
    void textTopChanged();
    void colorChanged();
    void fontChanged();
    void layoutChanged();

private:
    QTextDocument* textDocument() const;

    QPointer<QQuickTextDocument> m_document;
    QMetaObject::Connection m_contents;
    double m_contentY = 0;
    double m_textTop = 0;
    QColor m_color;
    QFont m_font;
};

} // namespace korvel
