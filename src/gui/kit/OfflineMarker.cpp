/*
 * Implements the strip that marks stored content. events() wraps a screen's own stored-first
 * callbacks so that the mark follows each event before the screen's callback runs. A stored answer
 * sets the strip's text and starts a single-shot timer that shows the strip when it fires. A fresh
 * answer stops the timer and hides the strip, and a failure over stored content shows it at once
 * together with a notice. The strip follows the size of the area it marks by filtering that area's
 * resize events.
 */
#include "kit/OfflineMarker.h"

#include "api/StoredAnswer.h"
#include "kit/OverlayNotice.h"
#include "kit/Style.h"
#include "platform/Clock.h"

#include <QEvent>
#include <QPointer>

namespace qlgui {

OfflineMarker::OfflineMarker(QWidget* area, int top) : QLabel(area), top_(top) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAlignment(Qt::AlignCenter);
    setFont(Style::font(11));
    setStyleSheet(QStringLiteral("QLabel { background: rgba(85, 85, 85, 220); color: white; }"));
    setAccessibleName(QStringLiteral("离线内容"));
    hide();
    late_.setSingleShot(true);
    late_.setInterval(kStaleAfterMs);
    connect(&late_, &QTimer::timeout, this, [this] {
        place();
        show();
        raise();
    });
    area->installEventFilter(this);
}

ql::StoredFirstRequest::Events OfflineMarker::events(Also also) {
    // The callbacks can outlive the marker; once it is deleted, only the screen's own callbacks
    // still run.
    QPointer<OfflineMarker> self(this);
    return {.storedShown =
                [self, stored = std::move(also.stored)](std::time_t storedAt) {
                    if (self) self->storedShown(storedAt);
                    if (stored) stored();
                },
            .freshArrived =
                [self, fresh = std::move(also.fresh)] {
                    if (self) self->fresh();
                    if (fresh) fresh();
                },
            .failedOverStored =
                [self, failed = std::move(also.failed)] {
                    if (self) self->failed();
                    if (failed) failed();
                }};
}

void OfflineMarker::storedShown(std::time_t storedAt) {
    stored_ = true;
    setText(QString::fromStdString(ql::StoredAnswer::markerText(storedAt, ql::Clock::now())));
    // If the strip is already showing, only its text changes and the timer is not started again.
    if (!isVisible()) late_.start();
}

void OfflineMarker::failed() {
    // If no stored answer is on show, a failure marks nothing because there is no stored content
    // to flag.
    if (!stored_) return;
    late_.stop();
    place();
    show();
    raise();
    OverlayNotice::show(parentWidget(), QString::fromUtf8(kKeptText), kKeptNoticeSeconds);
}

void OfflineMarker::fresh() {
    stored_ = false;
    late_.stop();
    hide();
}

void OfflineMarker::place() { setGeometry(0, top_, parentWidget()->width(), kHeight); }

bool OfflineMarker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QLabel::eventFilter(watched, event);
}

}  // namespace qlgui
