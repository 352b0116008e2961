/*
 * Lays out a bar of fixed height. The field picture with its shadow sits at the left and holds the
 * caption and amount labels as its own children; the action button at the right edge forwards its
 * clicks as actionTriggered. The amount label overlaps the right part of the caption's area, which
 * is why the caption is padded. resizeEvent places the field and the button, so the button follows
 * the bar's width while the field stays 200 points wide, and paintEvent draws the optional strip
 * behind them.
 */
#include "kit/AmountBar.h"

#include "kit/PictureButton.h"
#include "kit/Pictures.h"
#include "kit/Style.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>

namespace qlgui {

AmountBar::AmountBar(const QString& caption, const QString& action, QWidget* parent)
    : QWidget(parent),
      field_(new QLabel(this)),
      caption_(new QLabel(field_)),
      amount_(new QLabel(field_)),
      action_(new PictureButton("subOrder.png", "button_login_active.png", this)) {
    field_->setPixmap(Pictures::pixmap("shouldpay.png"));
    caption_->setTextFormat(Qt::PlainText);
    amount_->setTextFormat(Qt::PlainText);
    field_->setScaledContents(true);
    auto* shadow = new QGraphicsDropShadowEffect(field_);
    shadow->setBlurRadius(4);
    shadow->setOffset(0, 1);
    shadow->setColor(QColor(0, 0, 0, 60));
    field_->setGraphicsEffect(shadow);

    // The caption keeps ten spaces of room after it, where the amount stands.
    caption_->setText(caption + QString(10, QLatin1Char(' ')));
    caption_->setFont(Style::font(16));
    caption_->setStyleSheet("color: black");
    // The caption spans x 12–200 of the field and the amount x 110–200, so the amount overlaps the
    // caption's right part.
    caption_->setGeometry(12, 0, 188, kHeight);
    amount_->setFont(Style::font(16, true));
    amount_->setStyleSheet(QStringLiteral("color: %1").arg(Style::amountRed().name()));
    amount_->setGeometry(110, 0, 90, kHeight);

    action_->setText(action);
    action_->setFont(Style::font(16));
    action_->setTextColor(Qt::white);
    connect(action_, &QAbstractButton::clicked, this, &AmountBar::actionTriggered);
    // Sizing to 320 × 55 triggers resizeEvent, which places the field and the button.
    resize(sizeHint());
}

QString AmountBar::amountText(std::optional<long long> yuan) {
    // Example: 379 gives "￥379"; an empty optional gives "￥--".
    return yuan ? QStringLiteral("￥%1").arg(*yuan) : QStringLiteral("￥--");
}

void AmountBar::setAmount(const QString& text) { amount_->setText(text); }
QString AmountBar::amount() const { return amount_->text(); }

void AmountBar::setStrip(const QString& picture, qreal opacity) {
    strip_ = picture;
    stripOpacity_ = opacity;
    // Repaints so the new strip shows.
    update();
}

void AmountBar::resizeEvent(QResizeEvent*) {
    field_->setGeometry(0, 0, 200, kHeight);
    // Example: at the default width of 320 the button starts at x 200, right beside the field.
    action_->setGeometry(width() - 120, 0, 120, kHeight);
}

void AmountBar::paintEvent(QPaintEvent*) {
    // With no strip set, nothing is painted and only the child widgets show.
    if (strip_.isEmpty()) return;
    QPainter p(this);
    p.setOpacity(stripOpacity_);
    p.drawPixmap(rect(), Pictures::pixmap(strip_));
}

}  // namespace qlgui
