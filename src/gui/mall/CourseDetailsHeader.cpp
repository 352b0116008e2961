/*
 * Builds the top block of a course's detail page from its record, at fixed positions: number,
 * title, lesson count, stars, prices, validity and three buttons, beside and under a framed
 * picture. The picture starts as a bundled default and is replaced once the address held in the
 * TypeName field loads. paintEvent draws the picture in its frame. The buttons' clicks go to
 * addToCart, buyNow and callHotline.
 */
#include "mall/CourseDetailsHeader.h"

#include "kit/ImageLoader.h"
#include "kit/PictureButton.h"
#include "kit/Pictures.h"
#include "kit/StarRating.h"
#include "kit/StruckThroughLabel.h"
#include "kit/Style.h"
#include "mall/CourseRating.h"

#include <QLabel>
#include <QPainter>

namespace qlgui {

namespace {

QString text(const ql::Text& field) { return QString::fromStdString(ql::textOf(field)); }

// Labels show plain text, so record fields containing markup characters appear as typed.
QLabel* label(QWidget* parent, const QRect& frame, const QFont& font, const QColor& colour) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(frame);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
    return l;
}

// Every button sits on one row at y 138, 96 by 28; only x varies, so 10, 112 and 214 leave 6
// between buttons.
PictureButton* button(QWidget* parent, const QString& title, const QString& picture, const QString& pressed, int x) {
    auto* b = new PictureButton(picture, pressed, parent);
    b->setText(title);
    b->setFont(Style::font(14, true));
    b->setGeometry(x, 138, 96, 28);
    return b;
}

}  // namespace

CourseDetailsHeader::Prices CourseDetailsHeader::pricesOf(const ql::CourseDetails& course) {
    // Compares integer values. With ActualPrice 80 and Price 100, both prices show and the
    // original goes to the struck-through label. When the actual price is equal or higher, only
    // the current price shows and the struck text is empty.
    if (ql::integerOf(course.ActualPrice) < ql::integerOf(course.Price))
        return {QStringLiteral("原价：￥%1 ").arg(text(course.Price)), QStringLiteral("现价：￥%1").arg(text(course.ActualPrice))};
    return {QString(), QStringLiteral("价格：￥%1").arg(text(course.ActualPrice))};
}

CourseDetailsHeader::CourseDetailsHeader(const ql::CourseDetails& course, QWidget* parent)
    : QWidget(parent), picture_(Pictures::pixmap("default_class_img.png")) {
    number_ = label(this, {160, 2, 150, 15}, Style::font(12), Style::grey());
    number_->setText(text(course.NetclassId));
    title_ = label(this, {160, 17, 152, 40}, Style::font(14, true), Qt::black);
    title_->setWordWrap(true);
    title_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    title_->setText(text(course.Title));
    lessons_ = label(this, {160, 57, 150, 18}, Style::font(13), Style::darkGrey());
    // integerOf turns the TimeLength field into the lesson count shown.
    lessons_->setText(QStringLiteral("课长：%1课时").arg(ql::integerOf(course.TimeLength)));
    stars_ = new StarRating(this);
    stars_->move(160, 76);
    // The rating is CourseRating's fixed shipped value, not anything from the course record.
    stars_->setRating(ql::CourseRating::shipped());

    const Prices prices = pricesOf(course);
    struck_ = new StruckThroughLabel(this);
    struck_->move(160, 91);
    struck_->setPrice(prices.struck);
    price_ = label(this, {160, 109, 150, 18}, Style::font(15, true), Style::orange());
    price_->setText(prices.current);
    // The validity stands under the picture: the prices take the room beside it.
    validity_ = label(this, {10, 120, 140, 16}, Style::font(12), Style::darkGrey());
    validity_->setAlignment(Qt::AlignCenter);
    validity_->setText(QStringLiteral("有效期：365天"));

    cart_ = button(this, QStringLiteral("加入购物车"), "subOrder.png", "button_login_active.png", 10);
    buy_ = button(this, QStringLiteral("立即购买"), "subOrder.png", "button_login_active.png", 112);
    call_ = button(this, QStringLiteral("电话咨询"), "rightButton.png", QString(), 214);
    connect(cart_, &QAbstractButton::clicked, this, &CourseDetailsHeader::addToCart);
    connect(buy_, &QAbstractButton::clicked, this, &CourseDetailsHeader::buyNow);
    connect(call_, &QAbstractButton::clicked, this, &CourseDetailsHeader::callHotline);

    // TypeName holds the picture address here; an empty one keeps the default picture.
    const QString url = text(course.TypeName);
    if (!url.isEmpty()) {
        ImageLoader::load(this, url, [this](const QPixmap& loaded) {
            // A failed load gives a null pixmap, and the default picture stays.
            if (loaded.isNull()) return;
            picture_ = loaded;
            update();
        });
    }
}

void CourseDetailsHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A white frame 3.5 wide over a light grey shadow.
    const QRectF frame = pictureFrame();
    p.setPen(Qt::NoPen);
    p.setBrush(Style::pressedShade());
    // The shadow is the frame shifted 1 right and 2 down. It is drawn first so the white frame
    // covers all of it but those edges.
    p.drawRect(frame.translated(1, 2));
    p.setBrush(Qt::white);
    p.drawRect(frame);
    // The picture fills the frame inset 3.5 on each side and is scaled from its whole rect, so any
    // size fits.
    p.drawPixmap(frame.adjusted(3.5, 3.5, -3.5, -3.5), picture_, picture_.rect());
}

}  // namespace qlgui
