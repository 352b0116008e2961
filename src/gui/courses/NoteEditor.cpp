/*
 * Dims the paused lesson and shows a 48-point bar at the top with the note's time, a line edit
 * capped at LessonNotes::kMaxLength, and save and cancel buttons. Save, Return, cancel and Escape
 * all lead to a single finished emission, guarded by done_. That emission carries the text for a
 * save or a null string for a cancel.
 */
#include "courses/NoteEditor.h"

#include "kit/Style.h"
#include "study/LessonNotes.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace qlgui {

// edit_ is made without a parent; adding it to the bar's layout makes the bar its parent.
NoteEditor::NoteEditor(double position, QWidget* parent) : QWidget(parent), bar_(new QWidget(this)), edit_(new QLineEdit) {
    setObjectName("NoteEditor");
    bar_->setAutoFillBackground(true);
    bar_->setPalette(QPalette(Qt::white));
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(10, 6, 10, 6);
    auto* time = new QLabel(QString::fromStdString(ql::LessonNotes::timeText(position)));
    time->setFont(Style::font(14, true));
    time->setStyleSheet(QStringLiteral("color: %1;").arg(Style::lastStudied().name()));
    edit_->setPlaceholderText(QStringLiteral("写下这一处的笔记"));
    edit_->setAccessibleName(QStringLiteral("笔记"));
    edit_->setMaxLength(static_cast<int>(ql::LessonNotes::kMaxLength));
    edit_->setFont(Style::font(14));
    connect(edit_, &QLineEdit::returnPressed, this, &NoteEditor::saveNote);
    auto* save = new QPushButton(QStringLiteral("保存"));
    save->setObjectName("saveNote");
    connect(save, &QPushButton::clicked, this, &NoteEditor::saveNote);
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName("cancelNote");
    connect(cancel, &QPushButton::clicked, this, &NoteEditor::cancel);
    row->addWidget(time);
    row->addWidget(edit_, 1);
    row->addWidget(save);
    row->addWidget(cancel);
    edit_->setFocus();
}

void NoteEditor::saveNote() {
    // done_ makes finished fire at most once, even if both save and cancel arrive.
    if (done_) return;
    // A blank note is no note: the editor stays for the user to write or cancel.
    if (edit_->text().trimmed().isEmpty()) return edit_->setFocus();
    done_ = true;
    emit finished(edit_->text());
}

void NoteEditor::cancel() {
    if (done_) return;
    done_ = true;
    // QString() is null, unlike any saved text, and the player uses isNull to tell a cancel from a
    // save.
    emit finished(QString());
}

// Only the bar has a fixed 48-point height; the rest of the editor is the dimmed frame.
void NoteEditor::resizeEvent(QResizeEvent*) { bar_->setGeometry(0, 0, width(), 48); }

void NoteEditor::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Style::dimming()); }

void NoteEditor::keyPressEvent(QKeyEvent* event) {
    // Escape takes the same guarded path as the cancel button.
    if (event->key() == Qt::Key_Escape) return cancel();
    QWidget::keyPressEvent(event);
}

}  // namespace qlgui
