#include "news/ColumnEditorScreen.h"

#include <QAbstractListModel>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

#include "kit/ListView.h"
#include "kit/NavigationStack.h"
#include "kit/PictureButton.h"
#include "kit/Style.h"

namespace qlgui {

namespace {

using Place = ql::ColumnEditor::Place;

constexpr int kTextX = 15;
constexpr int kHandleWidth = 44;
constexpr int kHandleBarWidth = 18;
constexpr int kDropLineHeight = 2;
// While a drag is this close to the list's top or bottom edge, the list scrolls along.
constexpr int kAutoScrollEdge = 24;
constexpr int kAutoScrollStep = 12;
// A proposed row beyond any section: the editor puts it at the section's end.
constexpr int kPastTheEnd = 1 << 20;

enum Role { HeaderRole = Qt::UserRole + 1, SectionRole, RowRole, MovableRole };

// The orange line where a dragged row would drop, painted by itself (it must show whatever the
// palettes around it say).
class DropLine : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Style::orange()); }
};

QRect handleIn(const QRect& row) { return {row.right() + 1 - kHandleWidth, row.top(), kHandleWidth, row.height()}; }

// Headers as the platform's plain list draws them; rows as plain cells with the handle drawn
// as three short grey bars.
class RowPainter : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The row picked up by a drag (a position in the column, -1 for none): its place shows empty
    // while the row itself follows the finger.
    int lifted = -1;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        return {Style::kScreenWidth,
                index.data(HeaderRole).toBool() ? ColumnEditorScreen::kHeaderHeight : ColumnEditorScreen::kRowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect r = option.rect;
        p->save();
        const bool header = index.data(HeaderRole).toBool();
        if (index.row() == lifted) {
            p->fillRect(r, Style::categoriesPanel());
            p->restore();
            return;
        }
        p->fillRect(r, header ? Style::lightGrey() : QColor(Qt::white));
        p->setPen(header ? Style::darkGrey() : QColor(Qt::black));
        p->setFont(Style::font(header ? 14 : 16, header));
        p->drawText(r.adjusted(kTextX, 0, -kHandleWidth, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(Qt::DisplayRole).toString());
        if (!header) {
            p->setPen(Style::lightGrey());
            p->drawLine(r.left() + kTextX, r.bottom(), r.right(), r.bottom());
        }
        if (index.data(MovableRole).toBool()) {
            const QRect h = handleIn(r);
            const int x = h.center().x() - kHandleBarWidth / 2;
            p->setPen(QPen(Style::grey(), 2));
            for (int dy : {-5, 0, 5}) p->drawLine(x, h.center().y() + dy, x + kHandleBarWidth, h.center().y() + dy);
        }
        p->restore();
    }
};

}  // namespace

// The two sections laid out as one column: header 0, the subscribed rows, header 1, the others.
class ColumnEditorScreen::Model : public QAbstractListModel {
public:
    explicit Model(const ql::ColumnEditor& editor, QObject* parent) : QAbstractListModel(parent), editor_(editor) {}

    void reload() {
        beginResetModel();
        endResetModel();
    }
    int firstRowOf(int section) const { return section == 0 ? 1 : size(0) + 2; }
    // The section and row at a position of the column; the row is -1 on a header.
    Place placeOf(int flat) const {
        if (flat < firstRowOf(1) - 1) return {0, flat - 1};
        return {1, flat - firstRowOf(1)};
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : size(0) + size(1) + 2; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const Place at = placeOf(index.row());
        const bool header = at.row < 0;
        switch (role) {
            case Qt::DisplayRole:
                return header ? headerText(at.section)
                              : QString::fromStdString(editor_.section(at.section)[static_cast<size_t>(at.row)]);
            case HeaderRole: return header;
            case SectionRole: return at.section;
            case RowRole: return at.row;
            case MovableRole: return !header && editor_.canMove(at);
            default: return {};
        }
    }

private:
    int size(int section) const { return static_cast<int>(editor_.section(section).size()); }
    const ql::ColumnEditor& editor_;
};

// The list in reordering mode: a press on a handle picks the row up, the drag shows where it
// would go, the release drops it there. A drag anywhere else scrolls the list.
class ColumnEditorScreen::List : public ListView {
public:
    List(Model* model, std::function<void(Place, Place)> drop, QWidget* parent)
            : ListView(parent), model_(model), drop_(std::move(drop)), line_(new DropLine(viewport())) {
        setModel(model);
        setItemDelegate(rows_);
        line_->setObjectName(QStringLiteral("dropLine"));
        line_->hide();
    }

    QRect rectOf(int section, int row) const { return visualRect(model_->index(model_->firstRowOf(section) + row)); }

protected:
    bool viewportEvent(QEvent* e) override {
        // The list does not scroll from a handle: a drag there moves the row.
        if (e->type() == QEvent::ScrollPrepare && onHandle(static_cast<QScrollPrepareEvent*>(e)->startPos().toPoint())) {
            e->ignore();
            return true;
        }
        return ListView::viewportEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && onHandle(e->position().toPoint())) {
            const QModelIndex index = indexAt(e->position().toPoint());
            dragged_ = model_->placeOf(index.row());
            lift(index, e->position().toPoint());
            showDropLine(e->position().toPoint());
            return;
        }
        ListView::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!dragged_) return ListView::mouseMoveEvent(e);
        const int y = e->position().toPoint().y();
        if (y < kAutoScrollEdge) verticalScrollBar()->setValue(verticalScrollBar()->value() - kAutoScrollStep);
        if (y > viewport()->height() - kAutoScrollEdge)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + kAutoScrollStep);
        // The line over the lifted row, which would hide where it goes.
        follow(e->position().toPoint());
        showDropLine(e->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!dragged_) return ListView::mouseReleaseEvent(e);
        const Place from = *dragged_;
        const Place to = proposedPlace(e->position().toPoint());
        dragged_.reset();
        line_->hide();
        putDown();
        drop_(from, to);
    }

private:
    bool onHandle(QPoint point) const {
        const QModelIndex index = indexAt(point);
        return index.data(MovableRole).toBool() && handleIn(visualRect(index)).contains(point);
    }
    // The place a drop at `point` asks for; the editor decides where it lands.
    Place proposedPlace(QPoint point) const {
        const QModelIndex index = indexAt(QPoint(viewport()->width() / 2, point.y()));
        if (!index.isValid()) {
            // Above the first header or below the last row.
            if (point.y() < 0 || model_->rowCount() == 0) return {0, 0};
            return {1, kPastTheEnd};
        }
        const Place at = model_->placeOf(index.row());
        if (at.row >= 0) return at;
        // A header: the top of its section, or, coming from above, the end of the section before.
        if (at.section == 1 && dragged_ && dragged_->section == 0) return {0, kPastTheEnd};
        return {at.section, 0};
    }
    void showDropLine(QPoint point) {
        const Place to = proposedPlace(point);
        int flat = model_->firstRowOf(to.section) + to.row;
        if (to.section == 0) flat = std::min(flat, model_->firstRowOf(1) - 1);
        const bool past = flat >= model_->rowCount();
        const QRect r = visualRect(model_->index(past ? model_->rowCount() - 1 : flat));
        line_->setGeometry(0, (past ? r.bottom() + 1 : r.top()) - kDropLineHeight / 2, viewport()->width(), kDropLineHeight);
        line_->show();
        line_->raise();
    }

    // The row picked up: drawn once into a card that lifts off the list (a shadow under it) and
    // follows the finger, keeping the point where the finger took it.
    void lift(const QModelIndex& index, QPoint at) {
        const QRect r = visualRect(index);
        const qreal ratio = viewport()->devicePixelRatioF();
        QPixmap picture(r.size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::white);
        {
            QPainter p(&picture);
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            option.rect = QRect(QPoint(), r.size());
            rows_->paint(&p, option, index);
        }
        delete lifted_;
        lifted_ = new QLabel(viewport());
        lifted_->setObjectName(QStringLiteral("liftedRow"));
        lifted_->setPixmap(picture);
        lifted_->resize(r.size());
        auto* shadow = new QGraphicsDropShadowEffect(lifted_);
        shadow->setBlurRadius(12);
        shadow->setOffset(0, 3);
        shadow->setColor(QColor(0, 0, 0, 110));
        lifted_->setGraphicsEffect(shadow);
        grabbedAt_ = at.y() - r.top();
        rows_->lifted = index.row();
        viewport()->update();
        follow(at);
        lifted_->show();
    }
    void follow(QPoint at) {
        if (!lifted_) return;
        lifted_->move(0, at.y() - grabbedAt_);
        lifted_->raise();
    }
    void putDown() {
        delete lifted_;
        lifted_ = nullptr;
        rows_->lifted = -1;
        viewport()->update();
    }

    Model* model_;
    std::function<void(Place, Place)> drop_;
    QWidget* line_;
    RowPainter* rows_ = new RowPainter(this);
    QLabel* lifted_ = nullptr;
    int grabbedAt_ = 0;
    std::optional<Place> dragged_;
};

ColumnEditorScreen::ColumnEditorScreen(QWidget* parent)
        : NavBarScreen(QStringLiteral("订阅栏目"), QString(), std::nullopt, parent), editor_(ql::ColumnEditor::load()) {
    setPageName(QStringLiteral("编辑订阅"));
    backButton()->setFixedSize(51, 31);
    model_ = new Model(editor_, this);
    list_ = new List(model_, [this](Place from, Place to) { moveRow(from.section, from.row, to.section, to.row); }, this);
    list_->setGeometry(rect());
}

ColumnEditorScreen::~ColumnEditorScreen() = default;

QString ColumnEditorScreen::headerText(int section) {
    return section == 0 ? QStringLiteral("已订阅") : QStringLiteral("未订阅（点按右侧拖动以添加）");
}

QListView* ColumnEditorScreen::listView() const { return list_; }

QRect ColumnEditorScreen::rowRect(int section, int row) const { return list_->rectOf(section, row); }

QRect ColumnEditorScreen::handleRect(int section, int row) const {
    return editor_.canMove({section, row}) ? handleIn(rowRect(section, row)) : QRect();
}

bool ColumnEditorScreen::moveRow(int fromSection, int fromRow, int toSection, int toRow) {
    const auto files = editor_.move({fromSection, fromRow}, {toSection, toRow});
    if (files.empty()) return false;
    // A file that cannot be written changes nothing for the user: the lists and the news home
    // follow the move all the same, and the next move writes the whole file again.
    editor_.save(files);
    model_->reload();
    if (ColumnEditorScreen::Delegate* d = delegate_.get()) d->done(this, editor_.m1());
    return true;
}

void ColumnEditorScreen::backTapped() {
    if (NavigationStack* stack = navigationStack()) stack->popToRoot(true);
}

void ColumnEditorScreen::resizeEvent(QResizeEvent*) { list_->setGeometry(rect()); }

}  // namespace qlgui
