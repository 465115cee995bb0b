#pragma once
// A clickable label that acts as a hyperlink (the About box's contact address and home page).
// A click (button release over it, or the press with style bit 8; the space bar as well)
// opens its target through the desktop shell, falling back to the system's web browser
// (x-www-browser, with the target as its only argument); when both fail it beeps and shows
// "Can't open link:" with the reason for the desktop's failure. An opened link is drawn in the
// visited colour.
//
// Takes from CActiveLabel the font, the hand cursor, the style bits 1, 2, 4, 16, 32 and 64
// and the shared colours; adds style bit 8 (open on press instead of release) and the visited
// colour, purple. After construction the style is 1 + 4 + 16.
// Text colour: hover red while the pointer is inside with bit 2; else focus navy while it has
// the focus without bit 64; else purple once visited; else blue.
// User-interface thread only; `shell` and `boxes` must outlive the control.

#include <QColor>
#include <string>

#include "ui/CActiveLabel.h"

namespace tw {

class MessageBoxes;
class Shell;

class CHyperLink : public CActiveLabel {
    Q_OBJECT

public:
    static constexpr unsigned kOpenOnPress = 8;
    static const QColor kVisitedTextColour;  // (128, 0, 128)

    // The program the fallback starts with the target as its one argument.
    static const char* const kFallbackBrowser;

    CHyperLink(Shell& shell, MessageBoxes& boxes, QWidget* parent = nullptr);

    // What a click opens; the tooltip shows it. An empty text takes the target.
    void SetTarget(const std::string& target);
    const std::string& Target() const { return target_; }

    // Shows `text`, sized to it with bit 4. An empty target takes the text.
    void SetText(const std::string& text);

    // As CActiveLabel::SetStyle, with the link's colour rule.
    int SetStyle(unsigned remove, unsigned add, bool redraw = true);

    bool Visited() const { return visited_; }
    // The colour the text is drawn in now.
    QColor TextColour() const;

    // What a click does. Returns true when the target was opened.
    bool Open();

    // The reason shown for a shell error number.
    static std::string OpenFailureReason(int errorCode);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowText(const std::string& text);
    // Puts TextColour() into the palette (over the label's own colour rule).
    void RefreshLinkColour();

    Shell& shell_;
    MessageBoxes& boxes_;
    std::string target_;
    bool visited_ = false;
    bool pressed_ = false;  // a left press began on the control
};

}  // namespace tw
