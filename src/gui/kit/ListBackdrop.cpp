#include "kit/ListBackdrop.h"

#include <QAbstractScrollArea>
#include <QPainter>

namespace qlgui {

ListBackdrop::ListBackdrop(QWidget* list) : QWidget(list) { setAttribute(Qt::WA_OpaquePaintEvent); }

void ListBackdrop::paintEvent(QPaintEvent*) {
    QPainter p(this);
    auto* list = qobject_cast<QAbstractScrollArea*>(parentWidget());
    if (!list) {
        p.fillRect(rect(), palette().base());
        return;
    }
    // A picture under the rows continues under the backdrop as if the rows reached it.
    const QWidget* rows = list->viewport();
    p.setBrushOrigin(rows->pos() - pos());
    p.fillRect(rect(), rows->palette().brush(QPalette::Base));
}

}  // namespace qlgui
