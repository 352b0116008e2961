#pragma once
// The one-line note editor laid over a paused lesson: the frame dimmed, and at the top a bar with
// the playing time the note belongs to, the line to write in and 保存 / 取消. Return saves,
// Escape cancels. finished() carries the text, or a null string when cancelled.

#include <QWidget>

class QLineEdit;

namespace qlgui {

class NoteEditor : public QWidget {
    Q_OBJECT
public:
    NoteEditor(double position, QWidget* parent);

    QLineEdit* edit() const { return edit_; }
    void saveNote();
    void cancel();

signals:
    void finished(const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* bar_;
    QLineEdit* edit_;
    bool done_ = false;
};

}  // namespace qlgui
