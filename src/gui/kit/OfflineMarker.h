#pragma once
// The strip that says a screen shows stored content, not fresh: "离线内容 · 更新于 今天 09:41",
// across the top of the area it marks, over whatever is there, never taking a touch.
//
// A stored answer that the network replaces within a moment needs no mark: the strip appears
// once the fresh answer is kStaleAfterMs late, or at once when the network has failed, which a
// short notice also says.
//
//   marker_ = new OfflineMarker(this, top);
//   request_.setEvents(marker_->events());   // a StoredFirstRequest's events keep the mark

#include <QLabel>
#include <QTimer>

#include "api/StoredFirstRequest.h"

#include <ctime>
#include <functional>

namespace qlgui {

class OfflineMarker : public QLabel {
public:
    static constexpr int kStaleAfterMs = 600;
    static constexpr int kHeight = 22;
    // The notice of a failed update over stored content.
    static constexpr const char* kKeptText = "更新失败，显示的是离线内容";
    static constexpr double kKeptNoticeSeconds = 2;

    // Marks `area` from `top` down.
    explicit OfflineMarker(QWidget* area, int top = 0);

    // What a screen does besides, after the mark has followed the event.
    struct Also {
        std::function<void()> stored, fresh, failed;
    };
    // The events of a stored-first request that keep this mark.
    ql::StoredFirstRequest::Events events(Also also = {});

    // A stored answer dated `storedAt` is on show.
    void storedShown(std::time_t storedAt);
    // The network failed while a stored answer is on show: the mark shows now, with the notice.
    void failed();
    // The fresh answer replaced the stored one.
    void fresh();

    // A stored answer is on show (marked now, or once it is late).
    bool showsStored() const { return stored_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    int top_;
    bool stored_ = false;
    QTimer late_;
};

}  // namespace qlgui
