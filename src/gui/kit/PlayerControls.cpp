/*
 * Builds two translucent bars and their children, then keeps them in step with the player through
 * its position, duration and playing signals, each also shown at once with the player's current
 * value. User actions go the other way: the play button, the seek slider and the rate button call
 * the player directly, and a rate change is also written to the preferences, where storedRate()
 * reads it back on the next play. resizeEvent places every child at fixed pixel offsets, so the
 * sizes there and kBarHeight must change together.
 */
#include "kit/PlayerControls.h"

#include "kit/MoviePlayer.h"
#include "kit/Style.h"
#include "platform/Preferences.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QPainter>
#include <QToolButton>

#include <cmath>

namespace qlgui {

namespace {

// Holds the rate as text with two decimals (see setRate); storedRate() parses it back.
constexpr const char* kRateKey = "playbackRate";

// Palettes rather than style sheets: the controls are built while the first frame is awaited,
// and style sheets cost a parse and a style of their own.
QWidget* bar(QWidget* parent) {
    auto* w = new QWidget(parent);
    QPalette pal = w->palette();
    // Alpha 150 of 255 lets the video show through; the Window colour is painted only because of
    // setAutoFillBackground below.
    pal.setColor(QPalette::Window, QColor(0, 0, 0, 150));
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::ButtonText, Qt::white);
    // A transparent button colour, so flat buttons show the bar's tint rather than a button face.
    pal.setColor(QPalette::Button, QColor(0, 0, 0, 0));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
    return w;
}

QLabel* whiteLabel(QWidget* parent, int size, Qt::Alignment alignment) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(Style::font(size));
    l->setAlignment(alignment);
    return l;
}

// White play and pause glyphs: the platform's own icons are drawn for light backgrounds.
QIcon glyph(bool pause) {
    // The glyphs below are drawn in this 48 by 48 square.
    QPixmap pixmap(QSize(48, 48));
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    if (pause) {
        // Two bars 8 wide with a gap from 20 to 28, centred on x = 24.
        p.drawRect(QRectF(12, 10, 8, 28));
        p.drawRect(QRectF(28, 10, 8, 28));
    } else {
        // A triangle whose tip sits at mid-height, y = 24.
        p.drawPolygon(QPolygonF({QPointF(14, 9), QPointF(39, 24), QPointF(14, 39)}));
    }
    return QIcon(pixmap);
}

QToolButton* toolButton(QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

PlayerControls::PlayerControls(MoviePlayer* player, const QString& title, QWidget* parent)
    : QWidget(parent), player_(player), top_(bar(this)), bottom_(bar(this)) {
    done_ = new QPushButton(QStringLiteral("完成"), top_);
    done_->setFocusPolicy(Qt::NoFocus);
    done_->setFont(Style::font(14, true));
    done_->setFlat(true);
    connect(done_, &QPushButton::clicked, this, &PlayerControls::doneTapped);
    title_ = whiteLabel(top_, 14, Qt::AlignCenter);
    title_->setText(title);

    play_ = toolButton(bottom_);
    play_->setAccessibleName(QStringLiteral("播放"));
    // The toggle follows the player's state at the moment of the click; the icon catches up later
    // through playingChanged.
    connect(play_, &QToolButton::clicked, this, [this] { player_->isPlaying() ? player_->pause() : player_->play(); });
    elapsed_ = whiteLabel(bottom_, 12, Qt::AlignCenter);
    total_ = whiteLabel(bottom_, 12, Qt::AlignCenter);
    seek_ = new QSlider(Qt::Horizontal, bottom_);
    seek_->setFocusPolicy(Qt::NoFocus);
    // An empty range until showDuration learns the length.
    seek_->setRange(0, 0);
    seek_->setAccessibleName(QStringLiteral("播放进度"));
    // Seeking follows the thumb once it is let go (or a click on the groove), not every pixel of
    // a drag, so that a network stream is not asked for a dozen places at once.
    connect(seek_, &QSlider::sliderReleased, this, [this] { player_->seek(seek_->value()); });
    connect(seek_, &QSlider::actionTriggered, this, [this](int action) {
        // A click on the groove beside the thumb is a page step; it has moved sliderPosition but
        // not yet value when this signal fires, so the seek uses sliderPosition.
        if (action == QAbstractSlider::SliderPageStepAdd || action == QAbstractSlider::SliderPageStepSub)
            player_->seek(seek_->sliderPosition());
    });
    rateButton_ = toolButton(bottom_);
    rateButton_->setFont(Style::font(13, true));
    rateButton_->setAccessibleName(QStringLiteral("播放速度"));
    connect(rateButton_, &QToolButton::clicked, this, [this] { nextRate(); });

    // Connected before the first show calls below, so no change can slip in between.
    connect(player_, &MoviePlayer::positionChanged, this, &PlayerControls::showPosition);
    connect(player_, &MoviePlayer::durationChanged, this, &PlayerControls::showDuration);
    connect(player_, &MoviePlayer::playingChanged, this, &PlayerControls::showPlaying);
    showPosition(player_->position());
    showDuration(player_->duration());
    showPlaying(player_->isPlaying());
    // setRate also sets the player's rate and writes the preference back.
    setRate(storedRate());
}

double PlayerControls::storedRate() {
    const std::string text = ql::Preferences::standard().stringForKey(kRateKey);
    // atof gives 0 for empty or unparsable text, which matches no rate and ends in the fallback of
    // 1.0.
    const double stored = std::atof(text.c_str());
    // The 0.01 tolerance absorbs the two-decimal text, so "1.25" finds 1.25.
    for (double r : kRates)
        if (std::abs(r - stored) < 0.01) return r;
    return 1.0;
}

void PlayerControls::setRate(double rate) {
    rate_ = rate;
    player_->setRate(rate);
    // QString::number drops trailing zeros: 1.0 shows "1×", 1.25 shows "1.25×".
    rateButton_->setText(QString::number(rate) + QStringLiteral("×"));
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", rate);
    ql::Preferences::standard().setObject(kRateKey, std::string(text));
}

void PlayerControls::nextRate() {
    const auto n = std::size(kRates);
    size_t i = 0;
    while (i < n && std::abs(kRates[i] - rate_) > 0.01) ++i;
    // From 2.0 at i = 4 this wraps to (4 + 1) % 5 = 0, so 0.75. A rate matching no entry leaves i
    // = 5 and gives (5 + 1) % 5 = 1, so 1.0.
    setRate(kRates[(i + 1) % n]);
}

QString PlayerControls::timeText(double seconds) {
    // Negative values and NaN give 0; fractions are dropped, so 59.9 shows as 59.
    const long long s = seconds > 0 ? static_cast<long long>(seconds) : 0;
    // For example 3725 s gives "1:02:05"; below an hour 125 s gives "02:05".
    if (s >= 3600) return QString::asprintf("%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return QString::asprintf("%02lld:%02lld", s / 60, s % 60);
}

void PlayerControls::showPosition(double seconds) {
    elapsed_->setText(timeText(seconds));
    // While the thumb is held, position updates would otherwise pull it out of the user's hand.
    if (!seek_->isSliderDown()) seek_->setValue(static_cast<int>(seconds));
}

void PlayerControls::showDuration(double seconds) {
    total_->setText(timeText(seconds));
    // Slider units are whole seconds, so the length is truncated.
    seek_->setRange(0, static_cast<int>(seconds));
}

void PlayerControls::showPlaying(bool playing) {
    // A playing movie shows the pause glyph, so the button shows the action it would take.
    play_->setIcon(glyph(playing));
    play_->setAccessibleName(playing ? QStringLiteral("暂停") : QStringLiteral("播放"));
    play_->setToolTip(playing ? QStringLiteral("暂停") : QStringLiteral("播放"));
}

void PlayerControls::resizeEvent(QResizeEvent*) {
    const int w = width();
    top_->setGeometry(0, 0, w, kBarHeight);
    done_->setGeometry(10, 6, 56, 28);
    // The title runs from 76 to w - 76, symmetric about the middle, so centred text stays centred
    // in the bar.
    title_->setGeometry(76, 0, w - 152, kBarHeight);
    bottom_->setGeometry(0, height() - kBarHeight, w, kBarHeight);
    play_->setGeometry(8, 4, 32, 32);
    elapsed_->setGeometry(44, 0, 56, kBarHeight);
    // Laid out from the right edge: rate w-52..w-8, total w-112..w-56, seek 104..w-116, each 4 px
    // apart.
    rateButton_->setGeometry(w - 52, 4, 44, 32);
    total_->setGeometry(w - 112, 0, 56, kBarHeight);
    seek_->setGeometry(104, 10, w - 220, 20);
}

}  // namespace qlgui
