#pragma once
// The About box (template 100, "About Tapewise"): the product, version and release date, the
// build stamp, and two links, the contact address (mailto:) and the home page.
// Modal; user-interface thread only; `shell` and `boxes` must outlive the window.

#include <QDialog>
#include <map>
#include <string>

namespace tw {

class CHyperLink;
class MessageBoxes;
class Shell;

class CAboutDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 100;
    static constexpr int kIconId = 128;
    static constexpr int kVersionLineId = 1168;
    static constexpr int kBuildLineId = 1031;
    static constexpr int kMailLinkId = 1173;
    static constexpr int kHomePageLinkId = 1174;
    static constexpr int kOkId = 1;

    CAboutDialog(Shell& shell, MessageBoxes& boxes, QWidget* parent = nullptr);

    // "Tapewise Version 1.51 (2010.02.22)"
    static std::string VersionLine();
    // "Last compiled:  Mmm dd yyyy hh:mm:ss", the time this program was built.
    static std::string BuildLine();

    QWidget* Control(int id) const;
    CHyperLink* MailLink() const { return mailLink_; }
    CHyperLink* HomePageLink() const { return homePageLink_; }

private:
    CHyperLink* mailLink_ = nullptr;
    CHyperLink* homePageLink_ = nullptr;
    std::map<int, QWidget*> controls_;
};

}  // namespace tw
