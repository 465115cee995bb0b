#include "app/CHelpDialog.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <algorithm>

#include "app/DialogPlacement.h"
#include "app/FixedWidthText.h"
#include "resources/TextResources.h"
#include "ui/DialogFontUnits.h"

namespace tw {
namespace {

// Set while a Help window runs (user-interface thread only).
bool helpOpen = false;

QString ForDisplay(const std::string& text) {
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

}  // namespace

std::string CHelpDialog::HelpText() {
    return LoadTextResource(kHelpTextId) + LoadTextResource(kUsageTextId);
}

CHelpDialog::CHelpDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Help"));
    const DialogUnits du = DialogUnitsOf(font());
    setFixedSize(DialogPixelSize(du, 306, 191));

    text_ = new QPlainTextEdit(this);
    text_->setReadOnly(true);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A multi-line edit without sideways scrolling: long lines wrap at word boundaries.
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    UseFixedWidthText(*text_);
    text_->setPlainText(ForDisplay(HelpText()));
    PlaceControl(*text_, du, 7, 7, 292, 158);
    // The usage part is a table of columns: the window widens until its lines fit whole
    // (the explanations above it wrap as before).
    int usageWidth = WidthForLines(*text_, ForDisplay(LoadTextResource(kUsageTextId)));
    if (const QScreen* screen = this->screen())
        usageWidth =
            std::min(usageWidth, screen->availableGeometry().width() - (width() - text_->width()));
    const int grow = usageWidth - text_->width();
    if (grow > 0) {
        setFixedSize(width() + grow, height());
        text_->resize(usageWidth, text_->height());
    }

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    PlaceControl(*ok, du, 128, 171, 50, 14);
    ok->move((width() - ok->width()) / 2, ok->y());
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // F1 here is the program's Help command as everywhere else; it finds this window open.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [] { ShowHelp(); });
}

bool CHelpDialog::IsOpen() { return helpOpen; }

int CHelpDialog::ShowHelp() {
    if (helpOpen) return QDialog::Rejected;
    helpOpen = true;
    int result = QDialog::Rejected;
    {
        CHelpDialog dialog;
        result = dialog.exec();
    }
    helpOpen = false;
    return result;
}

}  // namespace tw
