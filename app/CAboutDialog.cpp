/*
 * Builds a fixed-size window from string-table texts and links that open through the shell. The
 * constructor does all the work: it sizes the window in dialog units of its font, places each
 * child in the same units, then gives the links their text, target and style. Child widgets belong
 * to the dialog, and the id map only points at them for lookup.
 */
#include "app/CAboutDialog.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "app/CHyperLink.h"
#include "app/DialogPlacement.h"
#include "resources/StringTable.h"
#include "ui/DialogFontUnits.h"

namespace tw {

std::string CAboutDialog::VersionLine() {
    return LoadString(1) + " " + LoadString(1121) + " " + LoadString(2) + " (" + LoadString(3) +
           ")";
}

// The __DATE__ macro pads a day below 10 with a space, so the line keeps its length through the
// month.
std::string CAboutDialog::BuildLine() {
    // The stamp of this file's compilation, which is part of every build of the program.
    return LoadString(1138) + " " + __DATE__ + " " + __TIME__;
}

CAboutDialog::CAboutDialog(Shell& shell, MessageBoxes& boxes, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromStdString("About " + LoadString(1)));
    const DialogUnits du = DialogUnitsOf(font());
    setFixedSize(DialogPixelSize(du, 246, 92));

    auto* icon = new QLabel(this);
    QIcon appIcon = QApplication::windowIcon();
    // Without an application icon, the style's volume symbol fills the space.
    if (appIcon.isNull()) appIcon = style()->standardIcon(QStyle::SP_MediaVolume);
    PlaceControl(*icon, du, 11, 10, 21, 20);
    // Has to follow PlaceControl, because the pixmap is taken at the label's placed size and
    // scaled for the screen's pixel ratio.
    icon->setPixmap(appIcon.pixmap(icon->size(), devicePixelRatioF()));

    auto* version = new QLabel(QString::fromStdString(VersionLine()), this);
    version->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    PlaceControl(*version, du, 40, 10, 199, 8);
    auto* build = new QLabel(QString::fromStdString(BuildLine()), this);
    build->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    PlaceControl(*build, du, 40, 22, 199, 8);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    PlaceControl(*line, du, 7, 36, 232, 2);

    auto* mailLabel = new QLabel(QStringLiteral("e-mail:"), this);
    PlaceControl(*mailLabel, du, 40, 44, 40, 8);
    mailLink_ = new CHyperLink(shell, boxes, this);
    PlaceControl(*mailLink_, du, 84, 44, 150, 8);
    auto* homeLabel = new QLabel(QStringLiteral("home page:"), this);
    PlaceControl(*homeLabel, du, 40, 55, 40, 8);
    homePageLink_ = new CHyperLink(shell, boxes, this);
    PlaceControl(*homePageLink_, du, 84, 55, 150, 8);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    PlaceControl(*ok, du, 98, 71, 50, 14);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    const unsigned linkStyle = CHyperLink::kUnderline | CHyperLink::kHoverColour |
                               CHyperLink::kSizeToText | CHyperLink::kNoFocusColour;
    mailLink_->SetText(LoadString(4));
    // SetText has just made the bare address the target, since none was set; this replaces it with
    // one that carries the scheme, and the visible text stays bare.
    mailLink_->SetTarget("mailto:" + LoadString(4));
    mailLink_->SetStyle(0, linkStyle);
    homePageLink_->SetText(LoadString(5));
    homePageLink_->SetTarget("http://" + LoadString(5));
    homePageLink_->SetStyle(0, linkStyle);

    // Holds plain pointers, valid as long as the dialog; the separator line and the two captions
    // have no entry, so Control() can't find them.
    controls_ = {{kIconId, icon},          {kVersionLineId, version},        {kBuildLineId, build},
                 {kMailLinkId, mailLink_}, {kHomePageLinkId, homePageLink_}, {kOkId, ok}};
}

QWidget* CAboutDialog::Control(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

}  // namespace tw
