#pragma once
// A box for a few lines of free text: 16-point dark grey type on white (a light grey placeholder), a thin grey border with
// round corners, no scroll bars. Typing and pasting bring plain text only.

#include <QPlainTextEdit>

namespace qlgui {

class TextArea : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextArea(QWidget* parent = nullptr);
};

}  // namespace qlgui
