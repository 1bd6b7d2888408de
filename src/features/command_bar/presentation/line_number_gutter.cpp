/*
 * Paints line numbers next to a text editor by reading positions from the editor's document
 * layout. The setters store a value, emit its signal and schedule a repaint, and layout updates
 * also repaint through the one connection held in m_contents. lineRect and paint share one
 * mapping: layout y plus m_textTop minus m_contentY gives the y in this item.
 */
#include "features/command_bar/presentation/line_number_gutter.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>

namespace korvel {

LineNumberGutter::LineNumberGutter(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

QTextDocument* LineNumberGutter::textDocument() const
{
    // m_document is a QPointer, so a document destroyed elsewhere reads as null and the callers
    // then count or draw nothing.
    return m_document ? m_document->textDocument() : nullptr;
}

void LineNumberGutter::setDocument(QQuickTextDocument* document)
{
    if (document == m_document)
        return;
    // Without this the previous document's layout would go on triggering repaints after the
    // switch.
    disconnect(m_contents);
    m_document = document;
    if (QTextDocument* doc = textDocument()) {
        // The layout changes after the text: numbers follow the new rows.
        m_contents = connect(doc->documentLayout(), &QAbstractTextDocumentLayout::update, this, [this] {
            Q_EMIT layoutChanged();
            update();
        });
    }
    Q_EMIT documentChanged();
    update();
}

void LineNumberGutter::setContentY(double y)
{
    // qFuzzyCompare is a relative test that does not work against 0, so both sides are shifted by
    // 1.
    if (qFuzzyCompare(y + 1, m_contentY + 1))
        return;
    m_contentY = y;
    Q_EMIT contentYChanged();
    update();
}

void LineNumberGutter::setTextTop(double top)
{
    if (qFuzzyCompare(top + 1, m_textTop + 1))
        return;
    m_textTop = top;
    Q_EMIT textTopChanged();
    update();
}

void LineNumberGutter::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void LineNumberGutter::setFont(const QFont& font)
{
    if (font == m_font)
        return;
    m_font = font;
    Q_EMIT fontChanged();
    update();
}

int LineNumberGutter::lineCount() const
{
    const QTextDocument* doc = textDocument();
    return doc ? doc->blockCount() : 0;
}

QRectF LineNumberGutter::lineRect(int line) const
{
    QTextDocument* doc = textDocument();
    // Lines count from 1 and blocks from 0; a number outside the document gives an empty
    // rectangle.
    if (!doc || line < 1 || line > doc->blockCount())
        return {};
    const QRectF block = doc->documentLayout()->blockBoundingRect(doc->findBlockByNumber(line - 1));
    // A block at layout y 100 with padding 8 and scroll offset 60 lands at 100 + 8 - 60 = 48.
    return {0, block.top() + m_textTop - m_contentY, width(), block.height()};
}

void LineNumberGutter::paint(QPainter* painter)
{
    QTextDocument* doc = textDocument();
    if (!doc)
        return;
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    painter->setFont(m_font);
    painter->setPen(m_color);
    const double rowHeight = QFontMetricsF(m_font).height();
    // Start at the line under the top edge; a binary search of the layout.
    const int first = layout->hitTest(QPointF(0, std::max(0.0, m_contentY - m_textTop)), Qt::FuzzyHit);
    for (QTextBlock block = doc->findBlock(std::max(0, first)); block.isValid(); block = block.next()) {
        const QRectF box = layout->blockBoundingRect(block);
        const double top = box.top() + m_textTop - m_contentY;
        // Blocks follow each other downwards, so the first one below the item ends the loop.
        if (top > height())
            break;
        if (top + box.height() < 0)
            continue;
        // The first row of the line: its text layout's first line when laid out.
        double firstRow = rowHeight;
        // A block without laid-out lines keeps the font's own row height.
        if (const QTextLayout* text = block.layout(); text && text->lineCount() > 0)
            firstRow = text->lineAt(0).height();
        painter->drawText(QRectF(0, top, width() - 6, firstRow), Qt::AlignRight | Qt::AlignVCenter,
                          QString::number(block.blockNumber() + 1));
    }
}

} // namespace korvel
