/*
 * Builds and shows the centre label in one call. The parent owns the returned label, so a caller
 * keeps the pointer only to change or remove it.
 */
#include "kit/CentreLabel.h"

#include "kit/Style.h"

#include <QLabel>

namespace qlgui {

QLabel* makeCentreLabel(QWidget* parent, const QString& text, int height) {
    auto* label = new QLabel(parent);
    // Plain text stops a name containing angle brackets or ampersands from being read as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setGeometry(35, 180, 240, height);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(Style::font(16, true));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Style::grey().name()));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->show();
    return label;
}

}  // namespace qlgui
