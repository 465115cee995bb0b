#pragma once
// A text label that acts as a hyperlink: a click (or the space bar while it has the focus)
// opens its target through the desktop shell, falling back to the system's web browser
// (x-www-browser); when both fail it beeps and shows "Can't open link:" with the reason.
// An opened link is drawn in the visited colour.
//
// Style bits: 1 underlined; 2 hover colour while the pointer is over it; 4 sized to its text;
// 8 open on button press instead of release; 16 take the keyboard focus when clicked; 32 keep
// the normal cursor (no hand); 64 no focus colour. After construction: 1 + 4 + 16.
// Text colour: hover red while the pointer is over it with bit 2; else focus navy while it has
// the focus without bit 64; else purple once visited; else blue.
// User-interface thread only; `shell` and `boxes` must outlive the control.

#include <QColor>
#include <QLabel>
#include <string>

namespace tw {

class MessageBoxes;
class Shell;

class CHyperLink : public QLabel {
    Q_OBJECT

public:
    enum StyleBit : unsigned {
        kUnderline = 1,
        kHoverHighlight = 2,
        kSizeToText = 4,
        kOpenOnPress = 8,
        kFocusOnClick = 16,
        kNormalCursor = 32,
        kNoFocusColour = 64,
    };

    static const QColor kNormalColour;   // blue (0, 0, 255)
    static const QColor kFocusColour;    // navy (0, 0, 128)
    static const QColor kHoverColour;    // red (255, 0, 0)
    static const QColor kVisitedColour;  // purple (128, 0, 128)

    // The program the fallback starts with the target as its one argument.
    static const char* const kFallbackBrowser;

    CHyperLink(Shell& shell, MessageBoxes& boxes, QWidget* parent = nullptr);

    // What a click opens. An empty text takes the target; the tooltip shows the target.
    void SetTarget(const std::string& target);
    const std::string& Target() const { return target_; }

    // Shows `text` (sized to it with bit 4); an empty target takes the text.
    void SetText(const std::string& text);

    // style = (style without `remove`) with `add`; returns 0 when the two share a bit, else 1.
    // With `redraw` the font, the size and the colour follow at once.
    int SetStyle(unsigned remove, unsigned add, bool redraw = true);
    unsigned Style() const { return style_; }

    bool Visited() const { return visited_; }
    bool PointerInside() const { return pointerInside_; }
    // The colour the text is drawn in now.
    QColor TextColour() const;

    // What a click does. Returns true when the target was opened.
    bool Open();

    // The reason shown for a shell error number.
    static std::string OpenFailureReason(int errorCode);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyFont();
    void ApplyColour();
    void SizeToText();

    Shell& shell_;
    MessageBoxes& boxes_;
    std::string target_;
    unsigned style_ = kUnderline | kSizeToText | kFocusOnClick;
    bool visited_ = false;
    bool pointerInside_ = false;
    bool focused_ = false;
    bool pressed_ = false;  // a left press began on the control
};

}  // namespace tw
