#pragma once
// A lesson of a bought course, 80 points high: the title in bold up to two lines, the teacher and
// the length in grey, the mark saying whether the lesson plays from the device or online (and
// "已下载" once its file is here, while it is queued how its download stands: 等待, the percent,
// 已暂停 or 失败), and at the right the play icon, or in the list's download mode the download icon.

#include "api/Records.h"
#include "download/LessonDownloads.h"

#include <QStyledItemDelegate>

namespace qlgui {

// A row of the lesson list: the lesson and what this user has downloaded of it.
struct CourseLessonEntry {
    ql::CourseLesson lesson;
    ql::LessonDownloads::State download = ql::LessonDownloads::State::None;
    int percent = 0;  // downloaded so far, while downloading
};

class CourseLessonRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kHeight = 80;
    explicit CourseLessonRow(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    // In download mode the rows show the download icon instead of the play icon.
    void setDownloadMode(bool on) { downloadMode_ = on; }

    static QString lengthText(const ql::CourseLesson& lesson);  // "时长：%d分钟"
    // The download mark: "已下载", "等待", "37%", "已暂停", "失败", or empty.
    static QString downloadText(const CourseLessonEntry& entry);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool downloadMode_ = false;
};

}  // namespace qlgui
