#pragma once
// A widget laid beside a list's rows, in the list's own frame (its pull-to-refresh header, its
// loading footer): it paints what the rows are drawn on, lined up with them, so that whatever lies
// behind the list never shows through.

#include <QWidget>

namespace qlgui {

class ListBackdrop : public QWidget {
    Q_OBJECT
public:
    // `list` is the scrolling area (a QAbstractScrollArea) the backdrop sits in; any other parent
    // gives the backdrop its own base colour.
    explicit ListBackdrop(QWidget* list);

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace qlgui
