/*
 * Builds modal layers as child widgets laid over a whole window. ModalLayer dims the window,
 * follows its size through an event filter, swallows keys and mouse presses, and closes only once;
 * Alert and ActionSheet add their box or sheet and buttons on top of it. The static show functions
 * find the host window, create the layer, show, raise and focus it, and return at once. Each
 * button's click calls press, which hides the layer and schedules its deletion before it runs the
 * answer. Layout runs again on every resize, finding labels and groups by object name, so repeated
 * calls reuse the same widgets.
 */
#include "kit/Alert.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>

#include "kit/Animations.h"
#include "kit/DragScrolling.h"
#include "kit/NavigationStack.h"
#include "kit/Style.h"

namespace qlgui {

namespace {
// Width of an alert box, in points.
constexpr int kAlertWidth = 270;
// Height of each button row in both alerts and sheets.
constexpr int kButtonHeight = 44;
// Gap between the sheet's groups, and between them and the window edges.
constexpr int kSheetMargin = 8;

// The whole window over which a layer is laid: the window of `w`, else the active window,
// else the first visible top-level widget.
QWidget* hostFor(QWidget* w) {
    // A given widget always decides the host through its own top-level window, even when another
    // window is active.
    if (w) return w->window();
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible()) return top;
    return nullptr;
}

template <typename Layer>
Layer* topLayer(QWidget* window) {
    // A null window falls back to hostFor, so the active or first visible window is searched.
    QWidget* host = window ? window->window() : hostFor(nullptr);
    if (!host) return nullptr;
    const QObjectList& kids = host->children();
    // Children are kept in stacking order: the last one is drawn on top.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* layer = qobject_cast<Layer*>(*it);
        // press and dismiss mark a layer closing and hide it before deleteLater runs, so a layer
        // waiting for deletion is never reported.
        if (layer && !layer->isClosing() && !layer->isHidden()) return layer;
    }
    return nullptr;
}

QString colorName(const QColor& c) { return c.name(QColor::HexRgb); }

QPushButton* makeButton(const QString& text, QWidget* parent, const QColor& color, bool bold, const QString& borders) {
    auto* b = new QPushButton(text, parent);
    b->setFont(Style::font(16, bold));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    // The caller's border declarations go inside the normal rule; the pressed state lays a black
    // tint of 26/255 over the button.
    b->setStyleSheet(QStringLiteral("QPushButton { border: none; %1 background: transparent; color: %2; }"
                                    "QPushButton:pressed { background: rgba(0, 0, 0, 26); }")
                             .arg(borders, colorName(color)));
    return b;
}

QLabel* makeLabel(const QString& text, QWidget* parent, const QFont& font, const QColor& color) {
    auto* l = new QLabel(parent);
    // Messages carry text from the service and from addresses any page can open: never markup.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(font);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    // The colour goes through the palette's WindowText role rather than a style sheet.
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}
}  // namespace

// ---- ModalLayer ------------------------------------------------------------------------------

ModalLayer::ModalLayer(QWidget* window, QStringList buttons, int cancelIndex, Answer answer)
        : QWidget(window), buttons_(std::move(buttons)), cancelIndex_(cancelIndex), answer_(std::move(answer)) {
    // The layer covers the window's full rect from the start, and the event filter keeps it that
    // way.
    setGeometry(window->rect());
    setFocusPolicy(Qt::StrongFocus);
    window->installEventFilter(this);
}

bool ModalLayer::eventFilter(QObject* watched, QEvent* event) {
    // Only a resize of the parent window resizes the layer; every event goes on to the base
    // filter.
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ModalLayer::press(int index) {
    // The closing_ flag makes a second press, or a press after dismiss, do nothing.
    if (closing_ || index < 0 || index >= buttons_.size()) return;
    closing_ = true;
    // The virtual hook runs before hide, so an ActionSheet hides its sheet first.
    closing();
    hide();
    deleteLater();
    // Closed first, then answered: the answer may well show the next alert.
    Answer answer = std::move(answer_);
    answer_ = nullptr;
    // The signal fires before the callback runs.
    emit answered(index);
    if (answer) answer(index);
}

void ModalLayer::dismiss() {
    if (closing_) return;
    closing_ = true;
    // The answer is dropped without being called, and answered is never emitted.
    answer_ = nullptr;
    closing();
    hide();
    deleteLater();
}

void ModalLayer::paintEvent(QPaintEvent*) {
    QColor c = Style::dimming();
    // dim_ scales the dimming colour's alpha: at 1 the full dimming shows, at 0 none.
    c.setAlphaF(c.alphaF() * dim_);
    QPainter(this).fillRect(rect(), c);
}

void ModalLayer::keyPressEvent(QKeyEvent* e) {
    // The back key presses the cancel button only when one exists; any other key, or back with no
    // cancel button, is accepted and goes no further.
    if (NavigationStack::isBackKey(e) && cancelIndex_ >= 0)
        press(cancelIndex_);
    else
        e->accept();  // a modal layer lets no key through to the screen under it
}

// A touch on the dimming is swallowed and does not close the layer.
void ModalLayer::mousePressEvent(QMouseEvent* e) { e->accept(); }

// ---- Alert -----------------------------------------------------------------------------------

Alert::Alert(QWidget* window, const QString& title, const QString& message, const QStringList& buttons,
             int cancelIndex, int tag, Answer answer)
        : ModalLayer(window, buttons, cancelIndex, std::move(answer)),
          title_(title),
          message_(message),
          tag_(tag),
          box_(new QWidget(this)),
          scroll_(new QScrollArea(box_)) {
    box_->setObjectName(QStringLiteral("alertBox"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("background: transparent;"));
    scroll_->setWidget(new QWidget);
    DragScrolling::enable(scroll_);
    scroll_->widget()->setStyleSheet(QStringLiteral("background: transparent;"));
    box_->setAttribute(Qt::WA_StyledBackground);
    box_->setStyleSheet(QStringLiteral("#alertBox { background: white; border-radius: 10px; }"));
    // The light grey as a "#rrggbb" name for the border rules.
    const QString sep = QStringLiteral("#%1").arg(Style::lightGrey().name().mid(1));
    for (int i = 0; i < buttons.size(); ++i) {
        QString borders = QStringLiteral("border-top: 1px solid %1;").arg(sep);
        // With two buttons side by side, the left one also gets a right border as a divider.
        if (buttons.size() == 2 && i == 0) borders += QStringLiteral(" border-right: 1px solid %1;").arg(sep);
        // The cancel button is the bold one.
        QPushButton* b = makeButton(buttons.at(i), box_, Style::alertButtonText(), i == cancelIndex, borders);
        connect(b, &QPushButton::clicked, this, [this, i] { press(i); });
        pushButtons_.append(b);
    }
    // The ModalLayer constructor has already sized the layer to the window, so this first layout
    // uses real sizes.
    layoutBox();
}

Alert* Alert::show(QWidget* window, const QString& title, const QString& message, const QStringList& buttons,
                   int cancelIndex, int tag, Answer answer) {
    QWidget* host = hostFor(window);
    if (!host) return nullptr;
    auto* alert = new Alert(host, title, message, buttons, cancelIndex, tag, std::move(answer));
    // The static Alert::show hides QWidget::show by name, so the base call is spelled out.
    alert->QWidget::show();
    // Raised last among the window's children, which is the order topLayer reads.
    alert->raise();
    alert->setFocus();
    return alert;
}

Alert* Alert::visible(QWidget* window) { return topLayer<Alert>(window); }

void Alert::dismissTagged(QWidget* window, int tag) {
    QWidget* host = hostFor(window);
    if (!host) return;
    // Every alert with the tag is dismissed, including ones already closing; dismiss ignores
    // those.
    for (QObject* child : host->children())
        if (auto* alert = qobject_cast<Alert*>(child); alert && alert->tag() == tag) alert->dismiss();
}

// value returns null for an index out of range.
QPushButton* Alert::button(int index) const { return pushButtons_.value(index, nullptr); }

void Alert::layoutBox() {
    // Labels are made here rather than in the constructor so their heights follow the width.
    const int inner = kAlertWidth - 32;
    QWidget* texts = scroll_->widget();
    int y = 0;
    auto place = [&](const QString& text, const QFont& font, const QColor& color, const char* name) {
        // An empty title or message takes no space and gets no label.
        if (text.isEmpty()) return;
        // Found by object name so layouts after a resize reuse the same label.
        auto* l = texts->findChild<QLabel*>(QLatin1String(name));
        if (!l) {
            l = makeLabel(text, texts, font, color);
            l->setObjectName(QLatin1String(name));
        }
        const int h = l->heightForWidth(inner);
        l->setGeometry(16, y, inner, h);
        // Leaves 6 points after each label.
        y += h + 6;
    };
    place(title_, Style::font(17, true), Qt::black, "title");
    place(message_, Style::font(14), Qt::black, "message");
    texts->resize(kAlertWidth, y);
    // Example: two side-by-side buttons take one 44-point row; three stacked buttons take 132.
    const int buttonsHeight = pushButtons_.size() == 2 ? kButtonHeight : kButtonHeight * int(pushButtons_.size());
    const int maxBox = std::min(kMaxBoxHeight, height() - 40);
    // Example: in a window 300 high, maxBox is min(400, 260) = 260; with two buttons the text may
    // take 260 − 18 − 12 − 44 = 186, so 250 points of text scroll inside 186. The outer max keeps
    // this at 0 in very short windows.
    const int textHeight = std::max(0, std::min(y, maxBox - 18 - 12 - buttonsHeight));
    scroll_->setGeometry(0, 18, kAlertWidth, textHeight);
    // 18 points above the text and 12 below it, before the buttons.
    y = 18 + textHeight + 12;
    if (pushButtons_.size() == 2) {
        pushButtons_[0]->setGeometry(0, y, kAlertWidth / 2, kButtonHeight);
        // The right button takes the remaining width, so an odd box width still fills; at 270 both
        // are 135.
        pushButtons_[1]->setGeometry(kAlertWidth / 2, y, kAlertWidth - kAlertWidth / 2, kButtonHeight);
        y += kButtonHeight;
    } else {
        for (QPushButton* b : pushButtons_) {
            b->setGeometry(0, y, kAlertWidth, kButtonHeight);
            y += kButtonHeight;
        }
    }
    // The box is centred in the layer.
    box_->setGeometry((width() - kAlertWidth) / 2, (height() - y) / 2, kAlertWidth, y);
}

void Alert::resizeEvent(QResizeEvent*) { layoutBox(); }

// ---- ActionSheet -----------------------------------------------------------------------------

ActionSheet::ActionSheet(QWidget* window, const QString& title, const QStringList& buttons, int cancelIndex,
                         int destructiveIndex, Answer answer)
        : ModalLayer(window, buttons, cancelIndex, std::move(answer)),
          title_(title),
          destructiveIndex_(destructiveIndex),
          sheet_(new QWidget(this)) {
    const QString sep = QStringLiteral("#%1").arg(Style::lightGrey().name().mid(1));
    // With no title, the first main button gets no top line; with a title, the line separates it
    // from the title.
    bool firstInGroup = title.isEmpty();
    for (int i = 0; i < buttons.size(); ++i) {
        const QColor color = i == destructiveIndex ? Style::destructive() : Style::alertButtonText();
        // Lines only between rows of the main group; the cancel button stands alone.
        QString borders;
        if (i != cancelIndex && !firstInGroup) borders = QStringLiteral("border-top: 1px solid %1;").arg(sep);
        // The cancel button leaves firstInGroup unchanged, because it stands in its own group.
        if (i != cancelIndex) firstInGroup = false;
        // The buttons start with no parent; layoutSheet moves each one into its group.
        QPushButton* b = makeButton(buttons.at(i), nullptr, color, i == cancelIndex, borders);
        connect(b, &QPushButton::clicked, this, [this, i] { press(i); });
        pushButtons_.append(b);
    }
    layoutSheet();
}

ActionSheet* ActionSheet::show(QWidget* window, const QString& title, const QStringList& buttons, int cancelIndex,
                               int destructiveIndex, Answer answer) {
    QWidget* host = hostFor(window);
    if (!host) return nullptr;
    auto* sheet = new ActionSheet(host, title, buttons, cancelIndex, destructiveIndex, std::move(answer));
    sheet->QWidget::show();
    sheet->raise();
    sheet->setFocus();
    // The slide is used only when animations are on and the window is visible.
    if (Animations::enabled() && host->isVisible()) {
        // Parented to the layer, so it goes with it; DeleteWhenStopped frees it once it ends.
        auto* slide = new QPropertyAnimation(sheet->sheet_, "pos", sheet);
        slide->setDuration(Animations::kTransitionMs);
        // Starts at the layer's bottom edge, just out of view, and ends where layoutSheet placed
        // the sheet.
        slide->setStartValue(QPoint(0, sheet->height()));
        slide->setEndValue(sheet->sheet_->pos());
        slide->setEasingCurve(QEasingCurve::OutCubic);
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
    return sheet;
}

ActionSheet* ActionSheet::visible(QWidget* window) { return topLayer<ActionSheet>(window); }

QPushButton* ActionSheet::button(int index) const { return pushButtons_.value(index, nullptr); }

void ActionSheet::layoutSheet() {
    // Two white groups: the title with every other button, and the cancel button apart below.
    const int w = width() - 2 * kSheetMargin;
    auto group = [this](const char* name) {
        // Found by object name so later layouts reuse the same groups.
        auto* g = sheet_->findChild<QWidget*>(QLatin1String(name));
        if (!g) {
            g = new QWidget(sheet_);
            g->setObjectName(QLatin1String(name));
            g->setAttribute(Qt::WA_StyledBackground);
            g->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 10px; }").arg(QLatin1String(name)));
        }
        return g;
    };
    QWidget* main = group("sheetMain");
    int y = 0;
    if (!title_.isEmpty()) {
        auto* l = main->findChild<QLabel*>(QStringLiteral("title"));
        if (!l) {
            l = makeLabel(title_, main, Style::font(13), Style::grey());
            l->setObjectName(QStringLiteral("title"));
        }
        // The title's wrapped height plus 24 points of padding.
        const int h = l->heightForWidth(w - 24) + 24;
        l->setGeometry(12, 0, w - 24, h);
        y = h;
    }
    for (int i = 0; i < pushButtons_.size(); ++i) {
        if (i == cancelIndex_) continue;
        pushButtons_[i]->setParent(main);
        pushButtons_[i]->setGeometry(0, y, w, kButtonHeight);
        // setParent leaves a widget hidden, so it is shown again after each move.
        pushButtons_[i]->show();
        y += kButtonHeight;
    }
    main->setGeometry(kSheetMargin, 0, w, y);
    // With no title and no button besides cancel, the main group has no height and is hidden.
    main->setVisible(y > 0);
    int bottom = y;
    if (cancelIndex_ >= 0 && cancelIndex_ < pushButtons_.size()) {
        QWidget* cancel = group("sheetCancel");
        QPushButton* b = pushButtons_[cancelIndex_];
        b->setParent(cancel);
        b->setGeometry(0, 0, w, kButtonHeight);
        b->show();
        // The cancel group sits one margin below the main group, or at the top when the main group
        // is empty.
        const int top = y > 0 ? y + kSheetMargin : 0;
        cancel->setGeometry(kSheetMargin, top, w, kButtonHeight);
        bottom = top + kButtonHeight;
    }
    bottom += kSheetMargin;
    // The sheet is anchored to the bottom of the layer, with one margin below the last group.
    sheet_->setGeometry(0, height() - bottom, width(), bottom);
}

void ActionSheet::resizeEvent(QResizeEvent*) { layoutSheet(); }

// The sheet box is hidden before the layer itself hides.
void ActionSheet::closing() { sheet_->hide(); }

}  // namespace qlgui
