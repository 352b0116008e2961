/*
 * Shows one course's notes as a grouped list and rebuilds it whenever the shared notes store
 * reports a change. refresh reads the course's notes, opens a new section each time the lesson id
 * changes, and hands all sections to the list. The list always fills the whole panel, and a tap on
 * a note row emits noteTapped with that note.
 */
#include "courses/LessonNotesPanel.h"

#include "kit/GroupedList.h"
#include "kit/Style.h"

namespace qlgui {

LessonNotesPanel::LessonNotesPanel(int classId, QWidget* parent)
    : QWidget(parent), classId_(classId), list_(new GroupedList(this)) {
    setObjectName("LessonNotesPanel");
    // The token is held in listener_ for the panel's lifetime, and each change in the shared store
    // reruns refresh.
    listener_ = ql::LessonNotes::shared().listen([this] { refresh(); });
    refresh();
}

void LessonNotesPanel::resizeEvent(QResizeEvent*) { list_->setGeometry(rect()); }

void LessonNotesPanel::refresh() {
    notes_ = ql::LessonNotes::shared().ofCourse(classId_);
    std::vector<GroupedList::Section> sections;
    // With no notes there is a single section holding one hint row, and the loop below adds
    // nothing.
    if (notes_.empty()) {
        GroupedList::Row row;
        row.title = QStringLiteral("还没有笔记。播放课程时点「笔记」，可在当前时间记下要点。");
        row.titleFont = Style::font(14);
        row.height = list_->heightFor(row.title, row.titleFont, 20);
        sections.push_back({row});
    }
    // Sections come from adjacency alone, so notes of one lesson must sit together in ofCourse's
    // order: lesson ids 3,3,5 give two sections, but 3,5,3 gives three.
    for (std::size_t i = 0; i < notes_.size(); ++i) {
        const ql::LessonNote& note = notes_[i];
        // A section for each lesson: its title, then its notes by time.
        if (i == 0 || notes_[i - 1].lessonId != note.lessonId) {
            auto header = GroupedList::Row::headerRow(QString::fromStdString(note.lessonTitle), 0);
            header.height = list_->heightFor(header.title, Style::font(15, true), 16);
            sections.push_back({header});
        }
        GroupedList::Row row;
        row.title = QString::fromStdString(note.text);
        row.titleFont = Style::font(14);
        row.detail = QString::fromStdString(ql::LessonNotes::timeText(note.position));
        row.detailColour = Style::lastStudied();
        row.height = list_->heightFor(row.title, row.titleFont, 20);
        // The note is captured by value, so a tap emits the note as it was at this refresh, even
        // after notes_ is replaced.
        row.tapped = [this, note] { emit noteTapped(note); };
        // back() always exists here, because the first note always opens a section.
        sections.back().push_back(row);
    }
    list_->setSections(std::move(sections));
}

}  // namespace qlgui
