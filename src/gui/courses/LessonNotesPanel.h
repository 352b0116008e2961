#pragma once
// The notes of one course in its lesson list: lesson by lesson under the lesson's title, each
// note with the playing time it was written at. A tap on a note asks for its lesson to play from
// that time. Follows the notes' owner, so a note written in the player is here on return.

#include "study/LessonNotes.h"

#include <QWidget>

namespace qlgui {

class GroupedList;

class LessonNotesPanel : public QWidget {
    Q_OBJECT
public:
    LessonNotesPanel(int classId, QWidget* parent = nullptr);

    void refresh();
    const std::vector<ql::LessonNote>& notes() const { return notes_; }
    GroupedList* list() const { return list_; }

signals:
    void noteTapped(const ql::LessonNote& note);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    int classId_;
    std::vector<ql::LessonNote> notes_;
    GroupedList* list_;
    ql::ObserverToken listener_;
};

}  // namespace qlgui
