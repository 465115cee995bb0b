#pragma once
// A push button or two-state toggle drawn from up to eight pictures: normal, normal checked,
// pressed, pressed checked, focused, focused checked, disabled, disabled checked (each by its
// resource number, 0 for none; the two normal ones are required).
//
// Drawing: the checked or unchecked set; the pressed picture while the button is held down
// (when it exists), else the focused one while it has the focus (when it exists), else the
// disabled one while it is disabled (when it exists), else the normal one; drawn at the
// top-left. Then, when both focus insets are 0 or more and the button has the focus, a focus
// rectangle inset by them.
//
// Toggles: a mouse button or key released over the button (or its mnemonic, or Click())
// marks a click as pending; when the button then goes back up with a click pending, the
// checked state flips, so the new state is in place before clicked() reaches the dialog.
// A double click counts as a second click; a plain click() from code does not flip (Click()
// does). The checked state is the button's own, not Qt's checkable state: SetCheck stores
// it for push buttons too and repaints.
// Pictures follow the palette: they are drawn again when the palette or style changes.
// User-interface thread only.

#include <QAbstractButton>
#include <QImage>
#include <array>

namespace tw {

class CBitmapButtonPlus : public QAbstractButton {
    Q_OBJECT
public:
    enum Picture {
        kNormal,
        kNormalChecked,
        kPressed,
        kPressedChecked,
        kFocused,
        kFocusedChecked,
        kDisabled,
        kDisabledChecked,
        kPictureCount
    };
    using PictureIds = std::array<int, kPictureCount>;

    explicit CBitmapButtonPlus(QWidget* parent = nullptr);

    // Binds the button to its control id and pictures. When both focused pictures are given
    // no focus rectangle is drawn (the insets become -1). When both normal pictures were
    // loaded the button takes the size of the normal picture and the result is 1, else 0.
    int Attach(int controlId, bool toggle, int focusInsetX, int focusInsetY,
               const PictureIds& pictureIds);

    int ControlId() const { return controlId_; }
    bool IsToggle() const { return toggle_ != 0; }
    int FocusInsetX() const { return focusInsetX_; }
    int FocusInsetY() const { return focusInsetY_; }

    // The check state: SetCheck stores and repaints, GetCheck returns it.
    void SetCheck(int checked);
    // Shows the pressed picture while `held` (a button whose state is on, as Pause while the
    // recording is paused), also when the mouse is not on it.
    void SetHeldDown(bool held);
    bool HeldDown() const { return heldDown_; }
    int GetCheck() const { return checked_; }

    // A programmatic click, as the keyboard or a mouse click gives it (toggles flip).
    void Click();

    // Which picture would be drawn now, and the picture itself (null when absent).
    Picture CurrentPicture() const;
    const QImage& PictureImage(Picture which) const {
        return pictures_[static_cast<std::size_t>(which)];
    }

    // Loads every picture again from its resource number, for the current palette.
    void ReloadPictures();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void nextCheckState() override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int controlId_ = 0;
    int checked_ = 0;
    int toggle_ = 0;
    int focusInsetX_ = -1;
    int focusInsetY_ = -1;
    int clickPending_ = 0;
    bool heldDown_ = false;
    PictureIds pictureIds_{};
    std::array<QImage, kPictureCount> pictures_;
};

}  // namespace tw
