/*
 * Paints the grey strip, the white rounded box and the magnifier itself. A frameless, transparent
 * QLineEdit sits inside the box and shows only its text, placeholder and clear button. The field's
 * Return becomes searchRequested.
 */
#include "kit/SearchBar.h"

#include "kit/Style.h"

#include <QLineEdit>
#include <QToolButton>
#include <QPainter>
#include <QPainterPath>

namespace qlgui {

namespace {
constexpr int kMargin = 8;
constexpr int kGlassSpace = 28;  // the magnifier at the field's left
}  // namespace

SearchBar::SearchBar(const QString& placeholder, QWidget* parent) : QWidget(parent), field_(new QLineEdit(this)) {
    setFixedHeight(kHeight);
    field_->setFrame(false);
    field_->setPlaceholderText(placeholder);
    field_->setClearButtonEnabled(true);
    field_->setFont(Style::font(14));
    field_->setStyleSheet("QLineEdit { background: transparent; }");
    // Gives the field a name for screen readers even when there is no placeholder.
    field_->setAccessibleName(placeholder.isEmpty() ? QStringLiteral("搜索") : placeholder);
    // The clear button exists as a QToolButton child only after setClearButtonEnabled, so it is
    // named after that call.
    for (auto* clear : field_->findChildren<QToolButton*>()) clear->setAccessibleName(QStringLiteral("清除"));
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        // A blank or spaces-only text asks nothing. Any other text is emitted untrimmed.
        if (!field_->text().trimmed().isEmpty()) emit searchRequested(field_->text());
    });
}

QString SearchBar::text() const { return field_->text(); }
void SearchBar::setText(const QString& text) { field_->setText(text); }

void SearchBar::beginEditing() {
    field_->setFocus(Qt::OtherFocusReason);
    field_->selectAll();
}

QRect SearchBar::fieldRect() const { return rect().adjusted(kMargin, kMargin, -kMargin, -kMargin); }

void SearchBar::resizeEvent(QResizeEvent*) {
    // With a height of 44 and margins of 8, the box is 28 points high. The field sits 28 points in
    // from the left to clear the magnifier, 4 from the right, and 1 from the top and bottom.
    field_->setGeometry(fieldRect().adjusted(kGlassSpace, 1, -4, -1));
}

void SearchBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(201, 201, 206));
    p.setPen(QColor(180, 180, 186));
    p.drawLine(0, height() - 1, width(), height() - 1);
    const QRectF box = fieldRect();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 6, 6);
    // The magnifier: a ring with a short handle.
    const QPointF centre(box.left() + 13, box.center().y() - 1.5);
    p.setPen(QPen(Style::grey(), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 5, 5);
    p.drawLine(centre + QPointF(3.6, 3.6), centre + QPointF(7, 7));
}

}  // namespace qlgui
