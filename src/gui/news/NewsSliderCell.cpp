/*
 * Shows the headlines as a row of pictures that pages sideways. The pictures sit on one strip
 * widget, and setOffset moves that strip left by offset_, clamped to the last page, and tells the
 * caption bar which page now shows. A press, a move and a release together form either a tap,
 * which emits headlineTapped for the picture under the finger, or a drag, which ends in snap().
 * snap() animates to a page through the same setOffset. A horizontal wheel also pages through
 * snap(), while a vertical wheel is passed on.
 */
#include "news/NewsSliderCell.h"

#include "api/Endpoints.h"
#include "kit/Animations.h"
#include "kit/ImageLoader.h"
#include "kit/Pictures.h"
#include "kit/Style.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace qlgui {

namespace {

constexpr int kCaptionY = 125;
constexpr int kCaptionHeight = 27;
constexpr int kCaptionWidth = 270;
// A press that moves more than this many pixels sideways is a drag, not a tap.
constexpr int kTapSlop = 6;

}  // namespace

// The caption bar on the pattern picture: the headline's title on the left, one dot per headline
// on the right with the current one white.
class CaptionBar : public QWidget {
public:
    CaptionBar(int count, QWidget* parent) : QWidget(parent), count_(count) {}
    void set(const QString& text, int page) {
        text_ = text;
        current_ = page;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawTiledPixmap(rect(), Pictures::pixmap("titleBackground.png"));
        p.setPen(Qt::white);
        p.setFont(Style::font(14));
        const QRect title(0, 0, kCaptionWidth, height());
        p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(text_, Qt::ElideRight, title.width()));
        p.setRenderHint(QPainter::Antialiasing);
        constexpr int dot = 6, gap = 8;
        // The dots are centred in the space right of the title: with 3 dots, total is 34, so x
        // starts at 270 + (50 − 34) / 2 = 278.
        const int total = count_ * dot + (count_ - 1) * gap;
        int x = kCaptionWidth + (width() - kCaptionWidth - total) / 2;
        p.setPen(Qt::NoPen);
        for (int i = 0; i < count_; ++i, x += dot + gap) {
            p.setBrush(i == current_ ? Style::currentPageDot() : Style::pageDot());
            p.drawEllipse(QRectF(x, (height() - dot) / 2.0, dot, dot));
        }
    }

private:
    int count_;
    int current_ = 0;
    QString text_;
};

NewsSliderCell::NewsSliderCell(std::vector<ql::NewsItem> headlines, QWidget* parent)
    : QWidget(parent), headlines_(std::move(headlines)) {
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    strip_ = new QWidget(this);
    const int count = static_cast<int>(headlines_.size());
    // The strip is at least one page wide, even with no headlines.
    strip_->setGeometry(0, 0, std::max(1, count) * kWidth, kHeight);
    for (int i = 0; i < count; ++i) {
        auto* picture = new QLabel(strip_);
        picture->setGeometry(i * kWidth, 0, kWidth, kHeight);
        picture->setScaledContents(true);
        // Each picture shows pic_hold.png until its image arrives.
        ImageLoader::load(picture, pictureUrl(headlines_[i]), "pic_hold.png", {.retryFailed = true});
        pictures_.push_back(picture);
    }
    // With no headlines there is no caption bar; setOffset checks for that.
    if (count > 0) {
        caption_ = new CaptionBar(count, this);
        caption_->setGeometry(0, kCaptionY, kWidth, kCaptionHeight);
        caption_->set(captionText(), 0);
    }
    slide_.setDuration(250);
    slide_.setEasingCurve(QEasingCurve::OutCubic);
    // The animation drives setOffset, so an animated slide is clamped and updates the caption like
    // a drag does.
    connect(&slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setOffset(v.toInt()); });
}

QString NewsSliderCell::pictureUrl(const ql::NewsItem& headline) {
    return QString::fromStdString("http://" + ql::Endpoints::hostName(ql::Host::Site) + ql::textOf(headline.classImg));
}

QLabel* NewsSliderCell::picture(int index) const {
    return index >= 0 && index < static_cast<int>(pictures_.size()) ? pictures_[index] : nullptr;
}

QString NewsSliderCell::captionText() const {
    if (headlines_.empty()) return {};
    // The two leading spaces keep the title off the bar's left edge.
    return "  " + QString::fromStdString(ql::textOf(headlines_[current_].classTitle));
}

void NewsSliderCell::setOffset(int offset) {
    // With 4 headlines the offset ranges from 0 to 960.
    const int maxOffset = std::max(0, static_cast<int>(headlines_.size()) - 1) * kWidth;
    offset_ = std::clamp(offset, 0, maxOffset);
    strip_->move(-offset_, 0);
    // The page rounds down: an offset of 319 still shows the first caption, and 320 shows the
    // second.
    const int page = offset_ / kWidth;
    if (page != current_ && caption_) {
        current_ = page;
        caption_->set(captionText(), page);
    }
}

void NewsSliderCell::snap(int page) {
    const int target = std::clamp(page, 0, std::max(0, static_cast<int>(headlines_.size()) - 1)) * kWidth;
    slide_.stop();
    if (!Animations::enabled()) {
        setOffset(target);
        return;
    }
    slide_.setStartValue(offset_);
    slide_.setEndValue(target);
    slide_.start();
}

void NewsSliderCell::mousePressEvent(QMouseEvent* e) {
    // Stopping the slide lets a drag start from wherever the animation stopped.
    slide_.stop();
    pressed_ = true;
    dragging_ = false;
    pressPos_ = e->position().toPoint();
    pressOffset_ = offset_;
}

void NewsSliderCell::mouseMoveEvent(QMouseEvent* e) {
    if (!pressed_) return;
    const int dx = e->position().toPoint().x() - pressPos_.x();
    if (!dragging_ && std::abs(dx) > kTapSlop) dragging_ = true;
    // Dragging left (dx negative) raises the offset, which shows later pictures.
    if (dragging_) setOffset(pressOffset_ - dx);
}

void NewsSliderCell::mouseReleaseEvent(QMouseEvent* e) {
    if (!pressed_) return;
    pressed_ = false;
    if (!dragging_) {
        // The tap's place in the pictures says which headline it was.
        const int index = (offset_ + e->position().toPoint().x()) / kWidth;
        if (index >= 0 && index < static_cast<int>(headlines_.size())) emit headlineTapped(index);
        return;
    }
    // A flick past a quarter of the page turns it; a shorter one springs back.
    const int moved = offset_ - pressOffset_;
    // Pages are counted from the press offset, so one drag turns at most one page: from 320, a
    // move of 100 (more than 80) snaps to 640.
    int page = pressOffset_ / kWidth;
    if (moved > kWidth / 4) ++page;
    else if (moved < -kWidth / 4) --page;
    snap(page);
}

void NewsSliderCell::wheelEvent(QWheelEvent* e) {
    const int dx = e->angleDelta().x();
    if (dx == 0) {
        e->ignore();  // vertical wheels scroll the list
        return;
    }
    // A negative horizontal delta goes forward one page; snap clamps the page at either end.
    snap(current_ + (dx < 0 ? 1 : -1));
}

}  // namespace qlgui
