/*
 * Builds a bar of four picture buttons side by side, one per course kind, with one drawn as
 * chosen. A click calls choose with the button's tag. choose redraws every button's picture and
 * text colour and posts the bar's notification with the tag as text. The constructor draws tag 0
 * as chosen without posting anything. Show and hide events not coming from the window system begin
 * and end a page-view log.
 */
#include "courses/CourseKindBar.h"

#include "kit/PictureButton.h"
#include "kit/Style.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"

#include <QHideEvent>
#include <QShowEvent>

namespace qlgui {

namespace {

constexpr const char* kKinds[] = {"讲座", "申论", "行测", "面试"};
constexpr int kButtonWidth = 64;

QString picture(bool on, int tag) {
    // Tags count from 0 but files from 1: picture(true, 0) gives "button_ss_01.png" and
    // picture(false, 3) gives "button_qq_04.png".
    return QString("button_%1_0%2.png").arg(on ? "ss" : "qq").arg(tag + 1);
}

}  // namespace

CourseKindBar::CourseKindBar(QWidget* parent) : QWidget(parent) {
    setObjectName("CourseKindBar");
    // Four kinds at 64 points each make the bar 256 wide; button tag 2 sits at x 128.
    resize(static_cast<int>(std::size(kKinds)) * kButtonWidth, kHeight);
    for (int tag = 0; tag < 4; ++tag) {
        auto* b = new PictureButton(picture(tag == 0, tag), {}, this);
        b->setText(QString::fromUtf8(kKinds[tag]));
        b->setFont(Style::font(13));
        b->setTextColor(tag == 0 ? Qt::black : Style::grey());
        b->setGeometry(tag * kButtonWidth, 0, kButtonWidth, kHeight);
        connect(b, &QAbstractButton::clicked, this, [this, tag] { choose(tag); });
        buttons_[static_cast<size_t>(tag)] = b;
    }
}

void CourseKindBar::choose(int tag) {
    // An out-of-range tag changes nothing and posts nothing, while choosing the current tag again
    // still posts.
    if (tag < 0 || tag > 3) return;
    chosen_ = tag;
    for (int i = 0; i < 4; ++i) {
        auto* b = buttons_[static_cast<size_t>(i)];
        b->setPictures(picture(i == tag, i));
        b->setTextColor(i == tag ? Qt::black : Style::grey());
    }
    ql::Notification n;
    n.name = kNotification;
    n.object = this;
    n.objectText = std::to_string(tag);
    ql::NotificationCenter::defaultCenter().post(n);
}

void CourseKindBar::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) ql::Analytics::beginLogPageView("公开课");
}

void CourseKindBar::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) ql::Analytics::endLogPageView("公开课");
}

}  // namespace qlgui
