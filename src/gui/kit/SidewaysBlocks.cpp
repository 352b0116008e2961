#include "kit/SidewaysBlocks.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QScroller>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

#include "kit/DragScrolling.h"

namespace qlgui {

namespace {

constexpr int kObjectType = QTextFormat::UserObject + 1;
constexpr int kBlockProperty = QTextFormat::UserProperty + 1;
constexpr auto kNoCase = QRegularExpression::CaseInsensitiveOption;

// Stands in the page for block `i` until place() puts the block there.
QString marker(size_t i) { return QStringLiteral("[[qinglan-sideways-%1]]").arg(i); }

// Milliseconds on one clock, for the scrollers' speed.
qint64 now() {
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

struct Found {
    qsizetype start, end;  // the whole block, its tags included
    QString inner;
    int width;  // from its style; 0 when it gives none
};

// The outermost blocks of `html` whose style scrolls sideways, in order.
std::vector<Found> findBlocks(const QString& html) {
    static const QRegularExpression open(R"(<div\b[^>]*\bstyle\s*=\s*(['"])([^'"]*)\1[^>]*>)", kNoCase);
    static const QRegularExpression sideways(R"(overflow-x\s*:\s*(auto|scroll))", kNoCase);
    static const QRegularExpression width(R"((?:^|;)\s*width\s*:\s*(\d+)px)", kNoCase);
    static const QRegularExpression divTag(R"(<(/?)div\b[^>]*>)", kNoCase);
    std::vector<Found> out;
    qsizetype from = 0;
    for (QRegularExpressionMatch m = open.match(html); m.hasMatch(); m = open.match(html, from)) {
        from = m.capturedEnd();
        if (!sideways.match(m.captured(2)).hasMatch()) continue;
        // Its end is the </div> that closes it, past the divs inside it.
        int depth = 1;
        for (auto tags = divTag.globalMatch(html, m.capturedEnd()); tags.hasNext() && depth > 0;) {
            const QRegularExpressionMatch tag = tags.next();
            depth += tag.captured(1).isEmpty() ? 1 : -1;
            if (depth > 0) continue;
            const QRegularExpressionMatch given = width.match(m.captured(2));
            out.push_back({m.capturedStart(), tag.capturedEnd(), html.mid(from, tag.capturedStart() - from),
                           given.hasMatch() ? given.captured(1).toInt() : 0});
            from = tag.capturedEnd();
        }
        if (depth > 0) break;  // never closed: the rest of the page stays as it is
    }
    return out;
}

// The page's own style sheets, which its blocks are drawn with too.
QString styleSheetsOf(const QString& html) {
    static const QRegularExpression style(R"(<style\b[^>]*>.*?</style\s*>)",
                                          kNoCase | QRegularExpression::DotMatchesEverythingOption);
    QString out;
    for (auto it = style.globalMatch(html); it.hasNext();) out += it.next().captured(0);
    return out;
}

}  // namespace

// One block: its content in a document of its own, how far it is scrolled, and the scroller that
// moves it, whose target it is.
class SidewaysBlocks::Block : public QObject {
public:
    Block(QTextBrowser* view, const QString& html, const QUrl& base, int styleWidth)
            : view_(view), doc_(new QTextDocument(view)), styleWidth_(styleWidth) {
        // A child of the view, so that the view's loadResource fetches its pictures.
        doc_->setBaseUrl(base);
        doc_->setDefaultFont(view->font());
        doc_->setDocumentMargin(0);
        QTextOption option = doc_->defaultTextOption();
        // A long number stays whole and widens the block, as in a browser.
        option.setWrapMode(QTextOption::WordWrap);
        doc_->setDefaultTextOption(option);
        doc_->setHtml(html);
        scroller_ = DragScrolling::scrollerFor(this, Qt::Horizontal);
    }
    ~Block() override { delete doc_.data(); }

    int position = -1;  // of its character in the view's document

    QScroller* scroller() const { return scroller_; }
    QSizeF size() const { return {width_, doc_->size().height()}; }
    qreal contentWidth() const { return doc_->size().width(); }
    qreal offset() const { return offset_; }
    bool scrolls() const { return maxOffset() > 0; }

    void layOut(qreal pageWidth) {
        const qreal width = styleWidth_ > 0 ? std::min<qreal>(styleWidth_, pageWidth) : pageWidth;
        if (width == width_) return;
        width_ = width;
        doc_->setTextWidth(width);
        // Content wider than the block is laid out again at its own width, so that a table
        // asking for all the room gets the room it takes.
        if (doc_->size().width() > width) doc_->setTextWidth(doc_->size().width());
        offset_ = std::clamp(offset_, 0.0, maxOffset());
    }
    void addPicture(const QUrl& name, const QPixmap& picture) {
        doc_->addResource(QTextDocument::ImageResource, name, picture);
        doc_->markContentsDirty(0, doc_->characterCount());
        width_ = -1;  // laid out again at the next look
    }
    void draw(QPainter* p, const QRectF& rect) const {
        p->save();
        p->setClipRect(rect, Qt::IntersectClip);
        const qreal shift = offset_ + overshoot_;
        p->translate(rect.left() - shift, rect.top());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = view_->palette();
        context.clip = QRectF(shift, 0, rect.width(), rect.height());
        doc_->documentLayout()->draw(p, context);
        p->restore();
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ScrollPrepare) {
            auto* prepare = static_cast<QScrollPrepareEvent*>(e);
            prepare->setViewportSize(size());
            prepare->setContentPosRange(QRectF(0, 0, maxOffset(), 0));
            prepare->setContentPos(QPointF(offset_, 0));
            prepare->accept();
            return true;
        }
        if (e->type() == QEvent::Scroll) {
            auto* scroll = static_cast<QScrollEvent*>(e);
            offset_ = scroll->contentPos().x();
            overshoot_ = scroll->overshootDistance().x();
            view_->viewport()->update();
            return true;
        }
        return QObject::event(e);
    }

private:
    qreal maxOffset() const { return std::max(0.0, doc_->size().width() - width_); }

    QTextBrowser* view_;
    QPointer<QTextDocument> doc_;
    int styleWidth_;
    qreal width_ = -1;
    qreal offset_ = 0, overshoot_ = 0;
    QScroller* scroller_;
};

SidewaysBlocks::SidewaysBlocks(QTextBrowser* view) : QObject(view), view_(view) {
    view->viewport()->installEventFilter(this);
    // Once the page has taken an up-and-down drag, the block under it lets go.
    if (QScroller* page = DragScrolling::scrollerOf(view)) {
        connect(page, &QScroller::stateChanged, this, [this](QScroller::State state) {
            if (state != QScroller::Dragging || !dragged_) return;
            dragged_->scroller()->stop();
            dragged_ = nullptr;
        });
    }
}

SidewaysBlocks::~SidewaysBlocks() = default;

QString SidewaysBlocks::takeFrom(const QString& html, const QUrl& base) {
    dragged_ = nullptr;
    blocks_.clear();
    const std::vector<Found> found = findBlocks(html);
    if (found.empty()) return html;
    const QString styles = styleSheetsOf(html);
    QString rest;
    qsizetype from = 0;
    for (const Found& f : found) {
        rest += QStringView(html).mid(from, f.start - from);
        rest += QStringLiteral("<p>") + marker(blocks_.size()) + QStringLiteral("</p>");
        blocks_.push_back(std::make_unique<Block>(view_, styles + f.inner, base, f.width));
        from = f.end;
    }
    rest += QStringView(html).mid(from);
    return rest;
}

void SidewaysBlocks::place() {
    QTextDocument* doc = view_->document();
    doc->documentLayout()->registerHandler(kObjectType, this);
    for (size_t i = 0; i < blocks_.size(); ++i) {
        QTextCursor at = doc->find(marker(i));
        if (at.isNull()) continue;
        QTextCharFormat format;
        format.setObjectType(kObjectType);
        format.setProperty(kBlockProperty, static_cast<int>(i));
        at.insertText(QString(QChar::ObjectReplacementCharacter), format);
        blocks_[i]->position = at.position() - 1;
    }
}

void SidewaysBlocks::addPicture(const QUrl& name, const QPixmap& picture) {
    for (auto& block : blocks_) block->addPicture(name, picture);
}

SidewaysBlocks::Block* SidewaysBlocks::blockOf(const QTextFormat& format) const {
    const int i = format.property(kBlockProperty).toInt();
    return i >= 0 && i < count() ? blocks_[static_cast<size_t>(i)].get() : nullptr;
}

qreal SidewaysBlocks::pageWidth() const {
    const QTextDocument* doc = view_->document();
    const qreal width = doc->textWidth() > 0 ? doc->textWidth() : view_->viewport()->width();
    return width - 2 * doc->documentMargin();
}

QSizeF SidewaysBlocks::intrinsicSize(QTextDocument*, int, const QTextFormat& format) {
    Block* block = blockOf(format);
    if (!block) return {};
    block->layOut(pageWidth());
    return block->size();
}

void SidewaysBlocks::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format) {
    if (const Block* block = blockOf(format)) block->draw(painter, rect);
}

QRectF SidewaysBlocks::documentRect(const Block& block) const {
    QTextDocument* doc = view_->document();
    const QTextBlock text = doc->findBlock(block.position);
    if (block.position < 0 || !text.isValid()) return {};
    doc->documentLayout()->blockBoundingRect(text);  // lays the page out up to the block
    const QTextLayout* layout = text.layout();
    const int at = block.position - text.position();
    const QTextLine line = layout ? layout->lineForTextPosition(at) : QTextLine();
    if (!line.isValid()) return {};
    const QSizeF size = block.size();
    // An object stands on the line's baseline.
    return {layout->position() + QPointF(line.cursorToX(at), line.y() + line.ascent() - size.height()), size};
}

QRect SidewaysBlocks::rect(int i) const {
    if (i < 0 || i >= count()) return {};
    const QPoint scrolled(view_->horizontalScrollBar()->value(), view_->verticalScrollBar()->value());
    return documentRect(*blocks_[static_cast<size_t>(i)]).toAlignedRect().translated(-scrolled);
}

int SidewaysBlocks::offset(int i) const {
    return i >= 0 && i < count() ? qRound(blocks_[static_cast<size_t>(i)]->offset()) : 0;
}

int SidewaysBlocks::contentWidth(int i) const {
    return i >= 0 && i < count() ? qRound(blocks_[static_cast<size_t>(i)]->contentWidth()) : 0;
}

SidewaysBlocks::Block* SidewaysBlocks::blockAt(QPoint inViewport) const {
    for (int i = 0; i < count(); ++i) {
        Block* block = blocks_[static_cast<size_t>(i)].get();
        if (block->scrolls() && rect(i).contains(inViewport)) return block;
    }
    return nullptr;
}

// A press on a block that scrolls is handed to its scroller as well as to the view. If it turns
// into a sideways drag, the rest of it is the block's alone: the view selects no text.
bool SidewaysBlocks::eventFilter(QObject*, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonPress) {
        dragged_ = mouse->button() == Qt::LeftButton ? blockAt(mouse->position().toPoint()) : nullptr;
        if (dragged_) dragged_->scroller()->handleInput(QScroller::InputPress, mouse->position(), now());
        return false;
    }
    if (!dragged_) return false;
    QScroller* scroller = dragged_->scroller();
    if (type == QEvent::MouseMove) {
        scroller->handleInput(QScroller::InputMove, mouse->position(), now());
        return scroller->state() == QScroller::Dragging;
    }
    const bool dragging = scroller->state() == QScroller::Dragging;
    scroller->handleInput(QScroller::InputRelease, mouse->position(), now());
    dragged_ = nullptr;
    return dragging;
}

}  // namespace qlgui
