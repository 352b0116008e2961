/*
 * Draws the header by hand in paintEvent from the state set by showUser, showGuest, setCover and
 * setPull. Each setter stores its value and calls update(), so changes appear at the next paint.
 * The avatar loads asynchronously, and a late answer for an address that was replaced is dropped.
 * A press followed by a release close to it, inside the widget, emits tapped().
 */
#include "account/ProfileHeader.h"

#include "kit/ImageLoader.h"
#include "kit/Pictures.h"
#include "kit/Style.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace qlgui {

ProfileHeader::ProfileHeader(QWidget* parent) : QWidget(parent) {
    // The height includes the 2-point shadow strip under the 160-point area.
    setFixedSize(Style::kScreenWidth, kHeight + kShadow);
    showGuest();
}

void ProfileHeader::showUser(const QString& name, const QString& points, const QString& avatarUrl) {
    first_ = name;
    second_ = QStringLiteral("积分：%1").arg(points);
    avatarShown_ = true;
    avatarUrl_ = avatarUrl;
    // The placeholder stays until the download lands; with an empty address it stays for good.
    avatar_ = Pictures::pixmap(QStringLiteral("pic_hold.png"));
    if (!avatarUrl.isEmpty()) {
        ImageLoader::load(this, avatarUrl, [this, avatarUrl](const QPixmap& picture) {
            // Drops a null picture, or one for an address no longer shown because a later showUser
            // or showGuest changed avatarUrl_.
            if (picture.isNull() || avatarUrl != avatarUrl_) return;
            avatar_ = picture;
            update();
        });
    }
    update();
}

void ProfileHeader::showGuest() {
    first_ = QStringLiteral("您尚未登录");
    second_ = QStringLiteral("点此登录");
    avatarShown_ = false;
    avatarUrl_.clear();
    avatar_ = {};
    update();
}

void ProfileHeader::setCover(const QPixmap& cover) {
    cover_ = cover;
    update();
}

void ProfileHeader::setPull(int points) {
    // A negative value, from the list pushed up, counts as no pull; an unchanged pull skips the
    // repaint.
    points = std::max(0, points);
    if (points == pull_) return;
    pull_ = points;
    update();
}

qreal ProfileHeader::coverTop() const {
    // A null cover uses the area's own height, which gives 0 at rest. For a 320-point cover: -(320
    // − 160) / 2 = −80 at rest, and -(320 − 140) / 2 = −90 at a pull of 20.
    const qreal height = cover_.isNull() ? kHeight : cover_.deviceIndependentSize().height();
    // Centred on the area at rest. A pull moves the whole header down by its length and the
    // picture within the header back up by half of it, so on screen the picture follows at half
    // the distance.
    return -(height - (kHeight - pull_)) / 2;
}

void ProfileHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!cover_.isNull()) {
        p.save();
        // The clip keeps the cover inside the 160-point area, off the shadow strip.
        p.setClipRect(0, 0, width(), kHeight);
        const QSizeF size = cover_.deviceIndependentSize();
        // Drawn at full width with its height scaled to keep its proportions; max(1, …) avoids
        // dividing by a zero width.
        p.drawPixmap(QRectF(0, coverTop(), width(), size.height() * width() / std::max<qreal>(1, size.width())), cover_,
                     cover_.rect());
        p.restore();
    }
    QLinearGradient shadow(0, kHeight, 0, kHeight + kShadow);
    QColor shade = Style::coverShadow();
    shadow.setColorAt(0, shade);
    // The shadow fades from Style's colour to the same colour fully transparent.
    shade.setAlpha(0);
    shadow.setColorAt(1, shade);
    p.fillRect(QRect(0, kHeight, width(), kShadow), shadow);

    if (avatarShown_) {
        QPainterPath round;
        // The avatar is clipped to a 45-point circle, and the slightly larger edge picture is
        // drawn over it.
        round.addRoundedRect(QRectF(42, 100, 45, 45), 22.5, 22.5);
        p.save();
        p.setClipPath(round);
        if (!avatar_.isNull()) p.drawPixmap(QRectF(42, 100, 45, 45), avatar_, avatar_.rect());
        p.restore();
        const QPixmap edge = Pictures::pixmap(QStringLiteral("invites-user-avatar-edge.png"));
        p.drawPixmap(QRectF(40, 100, 50, 50), edge, edge.rect());
    }
    auto line = [&p](const QRect& at, const QString& text, int size) {
        p.setFont(Style::font(size, true));
        p.setPen(Qt::black);
        // Each line is drawn in black one point lower and then in white on top, which gives the
        // text a shadow.
        p.drawText(at.translated(0, 1), Qt::AlignLeft | Qt::AlignVCenter, text);
        p.setPen(Qt::white);
        p.drawText(at, Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    line(QRect(130, 95, 300, 20), first_, 16);
    line(QRect(130, 130, 300, 20), second_, 10);
}

void ProfileHeader::mousePressEvent(QMouseEvent* event) { pressed_ = event->pos(); }

void ProfileHeader::mouseReleaseEvent(QMouseEvent* event) {
    // A move under 8 points in Manhattan length that ends inside the header counts as a tap;
    // longer moves emit nothing.
    if ((event->pos() - pressed_).manhattanLength() < 8 && rect().contains(event->pos())) emit tapped();
}

}  // namespace qlgui
