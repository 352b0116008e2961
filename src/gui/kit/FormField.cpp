/*
 * Builds one form row: a bold caption in the left margin and a borderless, transparent line edit
 * over the rest, with an optional background picture painted behind both. The edit's geometry is
 * set in resizeEvent, so it always spans from the margin to 8 px short of the right edge.
 */
#include "kit/FormField.h"

#include "kit/Pictures.h"
#include "kit/Style.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace qlgui {

FormField::FormField(const QString& label, const QString& placeholder, const QString& background, int margin,
                     QWidget* parent)
    : QWidget(parent), background_(background), margin_(margin), edit_(new QLineEdit(this)) {
    auto* caption = new QLabel(label, this);
    caption->setFont(Style::font(16, true));
    caption->setGeometry(8, 0, margin_ - 8, 44);
    edit_->setPlaceholderText(placeholder);
    edit_->setFrame(false);
    edit_->setFont(Style::font(15));
    edit_->setStyleSheet(QString("background: transparent; color: %1;").arg(Style::darkGrey().name()));
    // A screen reader names the field by its label ("密 码" reads as "密码").
    edit_->setAccessibleName(QString(label).remove(QLatin1Char(' ')));
}

void FormField::setNextField(FormField* next) {
    // The filter is installed only while next_ is still null; later calls just change the target
    // field.
    if (!next_) edit_->installEventFilter(this);
    next_ = next;
}

bool FormField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress && next_) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            next_->edit()->setFocus(Qt::TabFocusReason);
            // Returning true consumes the key, so the edit itself never handles this Return or
            // Enter.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FormField::resizeEvent(QResizeEvent*) { edit_->setGeometry(margin_, 0, width() - margin_ - 8, height()); }

void FormField::paintEvent(QPaintEvent*) {
    if (background_.isEmpty()) return;  // the row stands on what its screen draws
    QPainter p(this);
    p.drawPixmap(rect(), Pictures::pixmap(background_));
}

}  // namespace qlgui
