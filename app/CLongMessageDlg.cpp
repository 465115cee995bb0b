/*
 * Shows a long text in a resizable modal window with an optional icon and an OK button. The
 * constructor builds the controls and a starting size; SetContent() fills them and widens the
 * window to suit the text, and Show() does that and then runs the window until it is closed.
 * Content has to be set before the window runs, as the width is worked out from the text, the icon
 * and the screen.
 */
#include "app/CLongMessageDlg.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "app/FixedWidthText.h"

namespace tw {
namespace {

// Dialog units of the template's font: a quarter of the average character width across,
// an eighth of the line height down.
QSize DialogUnits(const QWidget& widget, int across, int down) {
    // Multiplies before dividing, so little is lost to whole numbers: 335 units at an average
    // width of 7 pixels give 2345 / 4 = 586.
    const QFontMetrics metrics(widget.font());
    return {across * metrics.averageCharWidth() / 4, down * metrics.height() / 8};
}

}  // namespace

CLongMessageDlg::CLongMessageDlg(QWidget* parent)
    : QDialog(parent),
      icon_(new QLabel(this)),
      text_(new QPlainTextEdit(this)),
      ok_(new QPushButton(tr("OK"), this)) {
    icon_->setObjectName("control1177");
    text_->setObjectName("control1178");
    ok_->setObjectName("control1");
    controls_ = {{kIconId, icon_}, {kTextId, text_}, {kOkId, ok_}};

    icon_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    text_->setReadOnly(true);
    UseFixedWidthText(*text_);
    // Lines are not wrapped, so columns stay aligned; a line wider than the edit is reached with
    // the horizontal scroll bar.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(icon_, 0, Qt::AlignTop);
    // Stretch goes to the edit here and to this row in the outer layout, so enlarging the window
    // enlarges the text while icon and button keep their size.
    top->addWidget(text_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    setModal(true);
    setSizeGripEnabled(true);
    resize(DialogUnits(*this, 335, 194));
}

void CLongMessageDlg::SetContent(const std::string& caption, const std::string& text,
                                 MsgIcon icon) {
    setWindowTitle(QString::fromStdString(caption));
    // Shown as plain text: line ends of either kind, tabs kept.
    QString body = QString::fromStdString(text);
    // The same converted text is shown and later measured, so the computed width matches what the
    // edit holds.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text_->setPlainText(body);
    QStyle::StandardPixmap picture = QStyle::SP_MessageBoxInformation;
    switch (icon) {
        case MsgIcon::Error:
            picture = QStyle::SP_MessageBoxCritical;
            break;
        case MsgIcon::Question:
            picture = QStyle::SP_MessageBoxQuestion;
            break;
        case MsgIcon::Warning:
            picture = QStyle::SP_MessageBoxWarning;
            break;
        case MsgIcon::Information:
            picture = QStyle::SP_MessageBoxInformation;
            break;
        case MsgIcon::None:
            break;
    }
    // A hidden label takes no room in the layout, which is why the width below adds the icon
    // column only when there is an icon.
    if (icon == MsgIcon::None) {
        icon_->clear();
        icon_->hide();
    } else {
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon_->setPixmap(style()->standardIcon(picture, nullptr, this).pixmap(size, size));
        icon_->show();
    }
    // Wide enough for the longest line (within the screen), so that the usage's columns
    // need no sideways scrolling.
    // Beside the edit: the window's margins, and the icon column with its spacing.
    const QMargins margins = layout()->contentsMargins();
    int wanted = WidthForLines(*text_, body) + margins.left() + margins.right();
    if (icon != MsgIcon::None) {
        // The layout may report no positive spacing of its own; the style's horizontal spacing
        // then stands in.
        const int spacing = layout()->spacing() > 0
                                ? layout()->spacing()
                                : style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
        wanted += style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this) + spacing;
    }
    if (const QScreen* screen = this->screen()) {
        const int available = screen->availableGeometry().width();
        // On a screen with 1920 usable pixels, a wanted width of 2100 becomes 1920 and the rest is
        // scrolled.
        if (wanted > available) wanted = available;
    }
    // Only ever widens: a window already wide enough, or one reused for a shorter text, keeps its
    // width.
    if (wanted > width()) resize(wanted, height());
    // Puts the keyboard on the button rather than the edit, so the space bar closes the window at
    // once.
    ok_->setFocus();
}

// Blocks until the user closes the window; the dialog's result is dropped, since there is nothing
// to choose.
void CLongMessageDlg::Show(const std::string& caption, const std::string& text, MsgIcon icon) {
    SetContent(caption, text, icon);
    exec();
}

// Returns null for an id that isn't in the map, so callers need to check.
QWidget* CLongMessageDlg::Control(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

}  // namespace tw
