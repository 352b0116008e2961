/*
 * A clear button laid over its parent. An event filter on the parent keeps it at the parent's
 * rectangle on every resize, and it paints only its grey text. The retrying constructor dismisses
 * the button first and then runs the callback.
 */
#include "kit/ReloadButton.h"

#include <QEvent>
#include <QPainter>

#include "kit/Style.h"

namespace qlgui {

ReloadButton::ReloadButton(QWidget* parent) : QAbstractButton(parent) {
    setText(defaultText());
    setFont(Style::font(16, true));
    setCursor(Qt::PointingHandCursor);
    // Without a parent there is nothing to cover or follow, so the button keeps its default
    // geometry.
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    raise();
    show();
}

ReloadButton::ReloadButton(QWidget* parent, std::function<void()> retry) : ReloadButton(parent) {
    connect(this, &QAbstractButton::clicked, this, [this, retry = std::move(retry)] {
        dismiss();
        retry();
    });
}

void ReloadButton::dismiss() {
    hide();
    deleteLater();
}

bool ReloadButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QAbstractButton::eventFilter(watched, event);
}

void ReloadButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(Style::grey());
    p.setFont(font());
    p.drawText(textRect(), Qt::AlignCenter, text());
}

}  // namespace qlgui
