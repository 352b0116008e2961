/*
 * A paged list's footer that starts hidden with its spinner stopped. start() shows it and turns
 * the spinner, stop() undoes both, and loading_ records which one ran last. resizeEvent centres
 * the spinner and its fixed-width label together as one group.
 */
#include "kit/ListFooter.h"

#include <QLabel>

#include "kit/Spinner.h"
#include "kit/Style.h"

namespace qlgui {

namespace {
constexpr int kSpinnerSize = 20;
constexpr int kGap = 6;
constexpr int kLabelWidth = 70;
constexpr int kLabelHeight = 20;
}  // namespace

ListFooter::ListFooter(QWidget* list)
        : ListBackdrop(list),
          spinner_(new Spinner(Spinner::Tone::Grey, this)),
          label_(new QLabel(QStringLiteral("加载中..."), this)) {
    label_->setFont(Style::font(14));
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Stopped at once, so a footer made ahead of time stays idle until start().
    spinner_->stopAnimating();
    resize(kWidth, kHeight);
    hide();
}

void ListFooter::start() {
    loading_ = true;
    show();
    spinner_->startAnimating();
}

void ListFooter::stop() {
    loading_ = false;
    spinner_->stopAnimating();
    hide();
}

void ListFooter::resizeEvent(QResizeEvent*) {
    // Spinner and text as one group, centred in the row.
    const int groupWidth = kSpinnerSize + kGap + kLabelWidth;
    // At the default 320 width, the 96-wide group starts at x = 112.
    const int left = (width() - groupWidth) / 2;
    spinner_->setGeometry(left, (height() - kSpinnerSize) / 2, kSpinnerSize, kSpinnerSize);
    label_->setGeometry(left + kSpinnerSize + kGap, (height() - kLabelHeight) / 2, kLabelWidth, kLabelHeight);
}

}  // namespace qlgui
