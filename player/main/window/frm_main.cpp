/*
 * Builds the player's window from the layout tables and joins it to the Player logic in both
 * directions. Events from the controls and the timer go through callbacks to the player's
 * Feedback, Commands and Timer parts; the player answers through the MainView methods, which
 * change labels, lights, progress bar and cursor. The label texts are themselves the stored state,
 * read back by Caption. Construction has a fixed order: controls first, then the Player that
 * refers to them, then the callbacks, and Form_Load last. The banner starts later, from the first
 * paint that finds one set.
 */
#include "player/main/window/frm_main.h"

#include "player/banner/ad_banner.h"
#include "player/main/logic/transport.h"
#include "player/main/window/accessible_controls.h"
#include "player/main/window/artwork.h"
#include "player/main/window/caption_bar.h"
#include "player/main/window/caption_fit.h"
#include "player/main/window/client_surface.h"
#include "player/main/window/frm_main_layout.h"
#include "player/main/window/image_button.h"
#include "player/main/window/playlist_view.h"
#include "player/main/window/progress_bar.h"
#include "player/main/window/screen_placement.h"
#include "player/main/window/small_font.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#ifndef TUNAVO_SUPPORT_ADDRESS
#define TUNAVO_SUPPORT_ADDRESS "support@tunavo.example"
#endif

namespace tunavo {

namespace {

using layout::px;

struct LabelDesign {
    const char* name;
    layout::TwipRect rect;
    const char* caption; // null for a storage label: its startCaption
    bool autoSize;
    int storage; // a Label holding state, or -1
};

// In creation order: later labels lie on top of earlier ones.
constexpr LabelDesign kLabels[] = {
    {"lblArtist", {360, 360, 4815, 255}, "Artist.", false, -1},
    {"lblArtistA", {1800, 360, 3360, 195}, nullptr, false, int(Label::ArtistA)},
    {"lblLength", {360, 600, 555, 195}, "Length.", false, -1},
    {"lblLengthA", {1800, 600, 90, 195}, nullptr, true, int(Label::LengthA)},
    {"lblPosition", {360, 840, 615, 255}, "Position.", false, -1},
    {"lblPositionA", {1800, 840, 90, 195}, nullptr, true, int(Label::PositionA)},
    {"lblElTime", {360, 1080, 1005, 195}, "Elapsed Time.", true, -1},
    {"lblELTimeA", {1800, 1080, 90, 195}, nullptr, true, int(Label::ELTimeA)},
    {"lblELTimeB", {1920, 1080, 90, 195}, nullptr, true, int(Label::ELTimeB)},
    {"Label1", {2070, 1080, 45, 195}, ":", true, -1},
    {"lblELTimeC", {2160, 1080, 90, 195}, nullptr, true, int(Label::ELTimeC)},
    {"lblELTimeD", {2280, 1080, 90, 195}, nullptr, true, int(Label::ELTimeD)},
    {"lblPlayMode_0", {360, 1320, 795, 195}, "Play Mode.", true, -1},
    {"lblPlayMode_1", {1800, 1320, 825, 195}, nullptr, true, int(Label::PlayMode1)},
};

QRect pixelRect(const layout::TwipRect& r) {
    return QRect(px(r.left), px(r.top), px(r.width), px(r.height));
}

// On Wayland a window's mask only limits where it takes input: the corners
// outside the rounded outline are cut by painting nothing there on a window
// that has an alpha channel. Elsewhere the mask shapes the window itself.
bool maskOnlyTakesInput() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

frmMain::frmMain(PlayerSeams seams, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint),
      fit_(std::make_unique<CaptionFit>()) {
    setObjectName(QStringLiteral("frmMain"));
    installAccessibleControls();
    const QString title = QStringLiteral("Tunavo [" TUNAVO_SUPPORT_ADDRESS "]");
    setWindowTitle(title);
    setWindowIcon(appIcon());
    // The choice made here is read back later: Form_Load and paintEvent test
    // WA_TranslucentBackground to decide whether to cut the corners by painting. It has to be set
    // before the native window exists, or the window may get no alpha channel.
    if (maskOnlyTakesInput())
        setAttribute(Qt::WA_TranslucentBackground);
    else
        setAttribute(Qt::WA_OpaquePaintEvent);
    resize(px(layout::kOuterWidth), px(layout::kOuterHeight));

    captionBar_ = new CaptionBar(title, this);
    captionBar_->setGeometry(0, 0, width(), layout::kCaptionBarPx);
    client_ = new ClientSurface(this);
    client_->setGeometry(layout::kBorderPx, layout::kCaptionBarPx, px(layout::kClientWidth),
                         px(layout::kClientHeight));
    buildControls();

    // The Player takes the playlist by reference and this window as its view, so buildControls
    // must have run. The callbacks below go through player_ and are set only once it exists.
    player_ = std::make_unique<Player>(*this, *files_, std::move(seams));
    for (ImageButton* b : buttons_) {
        b->onMove = [this](int i) { player_->Feedback().imgControl_MouseMove(i); };
        b->onPress = [this](int i) { player_->Feedback().imgControl_MouseDown(i); };
        b->onClick = [this](int i) { player_->Commands().imgControl_Click(i); };
    }
    client_->onBackgroundMove = [this] { player_->Feedback().Form_MouseMove(); };
    bar_->onMouseDown = [this](double x) { player_->Timer().ProgressBar_MouseDown(x); };
    files_->onDoubleClick = [this] { player_->Commands().lstFiles_DblClick(); };
    timer1_.setInterval(1000);
    connect(&timer1_, &QTimer::timeout, this, [this] { player_->Timer().Timer1_Timer(); });
    // The interval stays at zero, so the timeout comes once control is back in the event loop,
    // after the paint that started the timer.
    bannerStart_.setSingleShot(true);
    connect(&bannerStart_, &QTimer::timeout, this, [this] { adBanner_->startup(); });

    Form_Load();
}

// Defined here because the header only forward-declares AdBanner and CaptionFit, which unique_ptr
// must see whole to delete. The members go before the QWidget base deletes the child widgets, so
// the player is gone while the controls it refers to still exist.
frmMain::~frmMain() = default;

void frmMain::buildControls() {
    const QFont font = smallFont();
    QPalette pal;
    pal.setColor(QPalette::Window,
                 QColor(layout::kLabelBack.r, layout::kLabelBack.g, layout::kLabelBack.b));
    pal.setColor(QPalette::WindowText,
                 QColor(layout::kLabelText.r, layout::kLabelText.g, layout::kLabelText.b));
    for (const LabelDesign& design : kLabels) {
        const char* caption =
            design.storage >= 0 ? startCaption(Label(design.storage)) : design.caption;
        auto* label = new QLabel(QString::fromLatin1(caption), client_);
        label->setObjectName(QString::fromLatin1(design.name));
        label->setFont(font);
        label->setPalette(pal);
        label->setAutoFillBackground(true);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Without this a pointer move over a label would pass up to the client area and count
        // there as a move over the background.
        label->setAttribute(Qt::WA_NoMousePropagation);
        label->setGeometry(pixelRect(design.rect));
        // The fit measures with the text, font and alignment set above, so it comes after them. It
        // changes only the size and keeps the top-left corner. The sizes are kept by text alone,
        // which holds because all these labels share one font and alignment.
        if (design.autoSize)
            fit_->fit(*label);
        if (design.storage >= 0)
            labels_[design.storage] = label;
    }

    for (int i = 0; i < button::kCount; ++i) {
        auto* button = new ImageButton(i, client_);
        button->setGeometry(pixelRect(layout::kButtons[i]));
        // A null tool tip marks the two end pictures of the position bar, which do nothing when
        // clicked and stay out of the Tab order.
        if (layout::kToolTips[i]) {
            button->setToolTip(QString::fromLatin1(layout::kToolTips[i]));
            button->setAccessibleName(button->toolTip());
        } else {
            button->setDecorative();
            button->setAccessibleName(
                QString::fromLatin1(layout::kBarEndNames[i == button::kBarLeft ? 0 : 1]));
        }
        buttons_[i] = button;
    }

    // Created after the buttons, so it lies over the inner edges of the end pictures: the left one
    // reaches to 570 + 180 = 750 twips, while the bar starts at 720.
    bar_ = new ProgressBar(client_);
    bar_->setGeometry(pixelRect(layout::kProgressBar));
    bar_->setAccessibleName(QStringLiteral("Position"));

    files_ = new PlaylistView(client_);
    files_->setGeometry(pixelRect(layout::kFiles));
    files_->setAccessibleName(QStringLiteral("Playlist"));

    // Tab goes through the caption's buttons, then the rest in reading order.
    QWidget* previous = captionBar_->closeButton();
    setTabOrder(captionBar_->minimiseButton(), previous);
    for (int i : layout::kTabOrder) {
        setTabOrder(previous, buttons_[i]);
        previous = buttons_[i];
    }
    setTabOrder(previous, bar_);
    setTabOrder(bar_, files_);

    // A quiet strip where the banner control goes.
    banner_ = new QWidget(client_);
    banner_->setObjectName(QStringLiteral("swfCtrl"));
    banner_->setAttribute(Qt::WA_NoMousePropagation);
    banner_->setAutoFillBackground(true);
    QPalette strip;
    strip.setColor(QPalette::Window, QColor(16, 18, 24));
    banner_->setPalette(strip);
    banner_->setGeometry(pixelRect(layout::kBanner));
}

void frmMain::Form_Load() {
    // The rounded outline covers the whole window, caption bar included.
    const int w = px(layout::kOuterWidth), h = px(layout::kOuterHeight);
    QBitmap shape(w, h);
    shape.fill(Qt::color0);
    QPainter p(&shape);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::color1);
    // The layout gives the corner ellipse's full width, 30 pixels, so the radius is 15.
    const double radius = layout::kRegionCorner / 2.0;
    p.drawRoundedRect(QRect(0, 0, w, h), radius, radius);
    // The painter has to let go of the bitmap before the region is made from its set pixels.
    p.end();
    const QRegion region(shape);
    setMask(region);
    // The region is in window coordinates and a child's mask in its own, so it is shifted back by
    // the child's position: for the client area at (4, 23), window point (4, 23) becomes (0, 0).
    if (testAttribute(Qt::WA_TranslucentBackground)) {
        // The children that reach into the corners are cut there too.
        for (QWidget* child : std::initializer_list<QWidget*>{captionBar_, client_})
            child->setMask(region.translated(-child->pos()) & child->rect());
    }

    player_->Load();
}

void frmMain::setBannerControl(QWidget* banner) {
    // Passing the current banner again must stop here, since the code below would delete the very
    // widget it keeps.
    if (!banner || banner == banner_)
        return;
    // The new parent makes the window the owner, but setParent also hides the widget, hence the
    // show at the end. The old strip's geometry is read before the strip is deleted.
    banner->setParent(client_);
    banner->setGeometry(banner_->geometry());
    banner->setAttribute(Qt::WA_NoMousePropagation);
    delete banner_;
    banner_ = banner;
    banner_->show();
}

void frmMain::setAdBanner(std::unique_ptr<AdBanner> banner) {
    // Only stores the banner. The next paint starts it, even when frames were painted before it
    // was set.
    adBanner_ = std::move(banner);
}

QWidget& frmMain::clientArea() {
    return *client_;
}

Rgb frmMain::VolumeInd(int index) const {
    return client_->VolumeInd(index);
}

std::string frmMain::Caption(Label which) const {
    return labels_.at(static_cast<int>(which))->text().toStdString();
}

void frmMain::setCaption(Label which, const std::string& text) {
    QLabel* l = labels_.at(static_cast<int>(which));
    const QString caption = QString::fromStdString(text);
    // A caption set to what it holds costs nothing: no new text, no new size.
    if (caption == l->text())
        return;
    l->setText(caption);
    // ArtistA keeps the fixed width from the layout, so a long text is cut off instead of widening
    // the label.
    if (which != Label::ArtistA)
        fit_->fit(*l);
}

Rgb frmMain::commandLight(int index) const {
    return client_->Light(index);
}
void frmMain::setCommandLight(int index, Rgb colour) {
    client_->setLight(index, colour);
}
void frmMain::setVolumeInd(int index, Rgb colour) {
    client_->setVolumeInd(index, colour);
}
void frmMain::clearProgressBar() {
    bar_->Clear();
}
void frmMain::drawProgressStroke(int endTwips) {
    bar_->stroke(endTwips);
}

void frmMain::setHourglass(bool on) {
    if (on)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void frmMain::setTimer1(bool on) {
    // Starting a timer that already runs begins its second anew, so the next tick is a full 1000
    // ms away.
    if (on)
        timer1_.start();
    else
        timer1_.stop();
}

void frmMain::focusPlaylist() {
    files_->setFocus();
}

void frmMain::showBrowser() {
    // Until setBrowserSeam has supplied a function, the request does nothing.
    if (showBrowser_)
        showBrowser_();
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The size is fixed: the width is put right first, and the resize that
    // raises puts the height right.
    const int w = px(layout::kOuterWidth), h = px(layout::kOuterHeight);
    // A size wrong in both directions takes two steps: this resize raises another event with the
    // width right, which then corrects the height; the event after that finds nothing to do.
    if (width() != w)
        resize(w, height());
    else if (height() != h)
        resize(w, h);
}

void frmMain::closeEvent(QCloseEvent* event) {
    // The player is told first, while the timer and the banner are still running; then both are
    // stopped. The close is accepted in every case.
    player_->Commands().Form_QueryUnload();
    timer1_.stop();
    if (adBanner_)
        adBanner_->Unload();
    event->accept();
}

void frmMain::paintEvent(QPaintEvent*) {
    if (adBanner_ && !bannerStarted_) {
        bannerStarted_ = true; // creating the component waits for the first frame
        bannerStart_.start();
    }
    // The border around the client area; the mask rounds its corners.
    QPainter p(this);
    // On a window with an alpha channel the mask does not cut the painting, so the corners stay
    // transparent only through this clip.
    if (testAttribute(Qt::WA_TranslucentBackground))
        p.setClipRegion(mask());
    p.fillRect(rect(), QColor(40, 44, 52));
    p.setPen(QColor(110, 116, 128));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void frmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // One size: equal minimum and maximum hints tell the window manager so,
    // and it offers no maximise (which would only move the window). They go
    // on the native window alone, before it maps: the widget keeps snapping a
    // wrong size back itself, width first (resizeEvent).
    if (QWindow* handle = windowHandle()) {
        const QSize one(px(layout::kOuterWidth), px(layout::kOuterHeight));
        handle->setMinimumSize(one);
        handle->setMaximumSize(one);
    }
    // Only the first show places the window; a later one leaves it where the user has moved it.
    if (centred_)
        return;
    centred_ = true;
    if (QScreen* s = screen())
        move(placeOnScreen(frameGeometry().size(), s->availableGeometry()));
}

} // namespace tunavo
