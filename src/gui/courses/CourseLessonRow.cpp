/*
 * Paints one lesson row of the lesson list from the CourseLessonEntry held in the view's model.
 * paint lays out fixed points on a white ground with a list background picture. It draws the
 * device-or-online mark, then the play or download icon, the title, the teacher and length, the
 * download mark, and a dotted line under the row. Which icon is drawn depends only on the
 * download-mode flag the list screen sets. The screen has to repaint the view itself after
 * changing that flag.
 */
#include "courses/CourseLessonRow.h"

#include "kit/Pictures.h"
#include "kit/RowPainting.h"
#include "kit/Style.h"
#include "kit/VectorListModel.h"

#include <QPainter>

namespace qlgui {

using State = ql::LessonDownloads::State;

QString CourseLessonRow::lengthText(const ql::CourseLesson& lesson) {
    return QStringLiteral("时长：%1分钟").arg(lesson.timelength);
}

// Missing and None fall through to an empty string, so paint draws no mark for them; Downloading
// shows the entry's percent, e.g. 37 gives "37%".
QString CourseLessonRow::downloadText(const CourseLessonEntry& entry) {
    switch (entry.download) {
    case State::Finished: return QStringLiteral("已下载");
    case State::Queued: return QStringLiteral("等待");
    case State::Downloading: return QStringLiteral("%1%").arg(entry.percent);
    case State::Paused: return QStringLiteral("已暂停");
    case State::Failed: return QStringLiteral("失败");
    case State::None:
    case State::Missing: break;
    }
    return {};
}

QSize CourseLessonRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Every row is kHeight high whatever its content, which suits a list set to uniform item
    // sizes.
    return {option.rect.width(), kHeight};
}

void CourseLessonRow::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const CourseLessonEntry& entry = VectorListModel<CourseLessonEntry>::of(index);
    const QRect row = option.rect;
    const int x = row.left(), y = row.top();
    // The painter is shared with the view's other rows, so pen and font changes are undone by the
    // restore at the end.
    p->save();
    p->fillRect(row, Qt::white);
    p->drawPixmap(row, Pictures::pixmap("list_bg.png"));

    // Only a finished download counts as on the device; a Missing copy gets the online mark.
    const bool here = entry.download == State::Finished;
    p->drawPixmap(QRect(x, y + 55, 31, 16), Pictures::pixmap(here ? "local.png" : "online.png"));
    if (downloadMode_) {
        // Any state but None, including Failed and Missing, shows the download icon as already
        // queued.
        const bool queued = entry.download != State::None;
        p->drawPixmap(QRect(x + 280, y + 28, 30, 30), Pictures::pixmap(queued ? "Download_video.png" : "NO_Download_video.png"));
    } else {
        // Kept 40 points from the right edge: in a row 320 wide (right() 319) the icon starts at
        // 280, where download mode draws its icon from the left.
        p->drawPixmap(QRect(row.right() + 1 - 40, y + 28, 30, 30), Pictures::pixmap("play.png"));
    }

    p->setPen(Qt::black);
    p->setFont(Style::font(16, true));
    // The title leaves 50 points at the right for the icon and the mark, e.g. 270 wide in a 320
    // row; twoLineTitle fits the text to that width in the bold font.
    const QRect title(x + 10, y + 6, row.width() - 50, 40);
    p->drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                RowPainting::twoLineTitle(QString::fromStdString(ql::textOf(entry.lesson.lessionstitle)), title.width(),
                                          p->font()));

    p->setPen(Style::grey());
    p->setFont(Style::font(14));
    p->drawText(QRect(x + 44, y + 55, 85, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("授课老师:"));
    p->drawText(QRect(x + 109, y + 55, 95, 20), Qt::AlignLeft | Qt::AlignVCenter,
                QString::fromStdString(ql::textOf(entry.lesson.teachername)));
    p->drawText(QRect(x + 170, y + 54, 92, 22), Qt::AlignCenter, lengthText(entry.lesson));
    if (const QString mark = downloadText(entry); !mark.isEmpty()) {
        // A failure in red; everything else in the orange of the finished mark.
        p->setPen(entry.download == State::Failed ? Style::destructive() : Style::orange());
        p->setFont(Style::font(11, true));
        // The mark takes the last 52 points of the row, under the icon.
        p->drawText(QRect(row.right() + 1 - 52, y + 60, 52, 16), Qt::AlignCenter, mark);
    }

    // rect.bottom() is top + height - 1, so bottom() + 1 puts the line on the row's last edge, y +
    // 80.
    RowPainting::drawDottedLine(p, x, row.bottom() + 1, row.width());
    p->restore();
}

}  // namespace qlgui
