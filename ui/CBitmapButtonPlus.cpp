/*
 * Paints a button from pictures and keeps its own check state beside Qt's. The input handlers set
 * clickPending_ and then call the base class, which reaches nextCheckState() when it reports a
 * click; that method flips a toggle and uses up the mark. CurrentPicture() chooses from the check,
 * down, focus and enabled states at each paint. Attach() supplies the resource numbers that
 * ReloadPictures() later uses again when the palette, style or screen scale changes.
 */
#include "ui/CBitmapButtonPlus.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "resources/pictures/Pictures.h"

namespace tw {

CBitmapButtonPlus::CBitmapButtonPlus(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

int CBitmapButtonPlus::Attach(int controlId, bool toggle, int focusInsetX, int focusInsetY,
                              const PictureIds& pictureIds) {
    controlId_ = controlId;
    toggle_ = toggle ? 1 : 0;
    focusInsetX_ = focusInsetX;
    focusInsetY_ = focusInsetY;
    pictureIds_ = pictureIds;
    ReloadPictures();
    // Decided by the resource numbers, not by whether the pictures loaded. An inset of -1 turns
    // the focus rectangle off in paintEvent().
    if (pictureIds_[kFocused] != 0 && pictureIds_[kFocusedChecked] != 0) {
        focusInsetX_ = -1;
        focusInsetY_ = -1;
    }
    // On failure the id, mode and any loaded pictures stay in place; just the resize is left out.
    if (pictures_[kNormal].isNull() || pictures_[kNormalChecked].isNull()) {
        return 0;
    }
    // Uses logical size, so an image of 64 pixels at a pixel ratio of 2 makes the button 32 wide.
    resize(pictures_[kNormal].deviceIndependentSize().toSize());
    updateGeometry();
    return 1;
}

void CBitmapButtonPlus::ReloadPictures() {
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
        // Number 0 leaves a null image, which CurrentPicture() takes as absent.
        pictures_[i] = pictureIds_[i] != 0
                           ? picture::LoadBitmap(pictureIds_[i], palette(), devicePixelRatioF())
                           : QImage();
    }
    update();
}

void CBitmapButtonPlus::SetCheck(int checked) {
    checked_ = checked;
    update();
}

void CBitmapButtonPlus::SetHeldDown(bool held) {
    if (heldDown_ == held) return;
    heldDown_ = held;
    update();
}

void CBitmapButtonPlus::Click() {
    // Must be set first: click() runs nextCheckState() before it returns.
    clickPending_ = 1;
    click();
}

CBitmapButtonPlus::Picture CBitmapButtonPlus::CurrentPicture() const {
    const bool checked = checked_ != 0;
    auto pick = [&](Picture unchecked, Picture checkedOne) {
        return checked ? checkedOne : unchecked;
    };
    const Picture pressed = pick(kPressed, kPressedChecked);
    const Picture focused = pick(kFocused, kFocusedChecked);
    const Picture disabled = pick(kDisabled, kDisabledChecked);
    // A missing picture falls through to the next state within the same checked set. A checked
    // button held down without a kPressedChecked picture, but with the focus, shows
    // kFocusedChecked, never kPressed.
    if ((isDown() || heldDown_) && !PictureImage(pressed).isNull()) {
        return pressed;
    }
    if (hasFocus() && !PictureImage(focused).isNull()) {
        return focused;
    }
    if (!isEnabled() && !PictureImage(disabled).isNull()) {
        return disabled;
    }
    return pick(kNormal, kNormalChecked);
}

QSize CBitmapButtonPlus::sizeHint() const {
    const QImage& normal = PictureImage(kNormal);
    // The 16 by 16 fallback gives layouts a usable size until a normal picture is loaded.
    return normal.isNull() ? QSize(16, 16) : normal.deviceIndependentSize().toSize();
}

void CBitmapButtonPlus::paintEvent(QPaintEvent*) {
    // On a screen of another scale than the one the pictures were drawn for (moved to
    // another screen, or shown for the first time): drawn again for this one.
    if (!PictureImage(kNormal).isNull() &&
        PictureImage(kNormal).devicePixelRatio() != devicePixelRatioF())
        ReloadPictures();
    QPainter painter(this);
    const QImage& image = PictureImage(CurrentPicture());
    if (!image.isNull()) {
        painter.drawImage(0, 0, image);
    }
    if (focusInsetX_ >= 0 && focusInsetY_ >= 0 && hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // Insets apply to both sides: 3 and 2 on a 60 by 20 button leave a rectangle of 54 by 16
        // at (3, 2).
        option.rect = rect().adjusted(focusInsetX_, focusInsetY_, -focusInsetX_, -focusInsetY_);
        option.backgroundColor = palette().color(QPalette::Button);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CBitmapButtonPlus::mousePressEvent(QMouseEvent* event) {
    // A new press starts a new gesture: a release seen outside the button before it no
    // longer counts.
    if (event->button() == Qt::LeftButton) {
        clickPending_ = 0;
    }
    QAbstractButton::mousePressEvent(event);
}

void CBitmapButtonPlus::mouseReleaseEvent(QMouseEvent* event) {
    // The mark goes in before the base class handles the release, since that call is what leads to
    // nextCheckState().
    if (hitButton(event->position().toPoint())) {
        clickPending_ = 1;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void CBitmapButtonPlus::keyReleaseEvent(QKeyEvent* event) {
    // A held key sends repeated releases in between; the final, real one counts.
    if (!event->isAutoRepeat()) {
        clickPending_ = 1;
    }
    QAbstractButton::keyReleaseEvent(event);
}

// Qt calls this when the button goes back up to report a click, before clicked() is sent.
void CBitmapButtonPlus::nextCheckState() {
    // A non-zero check value of any kind flips to 0, so 2 becomes 0 and not 1. The mark is cleared
    // for push buttons too, so one gesture can't flip the state twice.
    if (clickPending_ != 0 && toggle_ != 0) {
        checked_ = checked_ != 0 ? 0 : 1;
        update();
    }
    clickPending_ = 0;
}

bool CBitmapButtonPlus::event(QEvent* event) {
    if (event->type() == QEvent::Shortcut) {
        // The mnemonic clicks the button as a key would.
        clickPending_ = 1;
    }
    return QAbstractButton::event(event);
}

void CBitmapButtonPlus::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        ReloadPictures();
    }
    QAbstractButton::changeEvent(event);
}

}  // namespace tw
