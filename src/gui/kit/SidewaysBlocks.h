#pragma once
// The parts of a web view's page that scroll sideways on their own: a block styled
// "overflow-x:auto" (or scroll), such as the box an article wraps around each table. As in a
// phone's browser, the block keeps the width its style gives it (at most the page's), its content
// is laid out as wide as it needs, with no word broken, and a sideways drag on it scrolls it
// alone, with the feel of every list (DragScrolling). The text around it still wraps at the
// page's width, and an up-and-down drag on it scrolls the page.
//
// Each block stands in the view's document as one object character, drawn from a document of
// its own; the view hands its pictures to the blocks as they arrive.

#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QTextObjectInterface>
#include <QUrl>

#include <memory>
#include <vector>

class QTextBrowser;

namespace qlgui {

class SidewaysBlocks : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // Works in `view`'s document and viewport; the view's document loads the blocks' resources.
    explicit SidewaysBlocks(QTextBrowser* view);
    ~SidewaysBlocks() override;

    // Forgets the blocks of the page before and takes those of `html` out of it, leaving a
    // marker in the place of each; returns what is left for the view's document.
    QString takeFrom(const QString& html, const QUrl& base);
    // Once the view's document holds what takeFrom() left: each marker becomes its block.
    void place();
    void addPicture(const QUrl& name, const QPixmap& picture);

    int count() const { return static_cast<int>(blocks_.size()); }
    // Where block `i` is in the view's viewport, and how far its content is scrolled across
    // how much.
    QRect rect(int i) const;
    int offset(int i) const;
    int contentWidth(int i) const;

    QSizeF intrinsicSize(QTextDocument* doc, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int position,
                    const QTextFormat& format) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Block;

    Block* blockAt(QPoint inViewport) const;
    Block* blockOf(const QTextFormat& format) const;
    QRectF documentRect(const Block& block) const;
    qreal pageWidth() const;

    QTextBrowser* view_;
    std::vector<std::unique_ptr<Block>> blocks_;
    Block* dragged_ = nullptr;  // the block a press on it may drag sideways
};

}  // namespace qlgui
