/*
 * Checks the driver details window against a real codec driver, with scripted codec windows behind
 * the service. The service first needs an output format, a capture format and a running engine;
 * the window then takes its texts from the service and sends the About button back through it.
 * When the details cannot be read, the window must not open and nothing may be reported.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "formats/COutputFormat.h"
#include "formats/WaveFormatRecord.h"
#include "formats/qt/CDriverDetailsDlg.h"
#include "platform/codec/CodecManager.h"
#include "tests/formats/FormatsTestSupport.h"

namespace tw {
namespace {

// A service starts without converter queries, so a test that does not call Ready sees one with no
// engine.
class DriverDetailsWindow : public ::testing::Test {
protected:
    DriverDetailsWindow() : service(&dialogs, log.Reporter()) {}
    void Ready(std::uint16_t tag) {
        // The first record listed for the tag is enough, because the driver matters here and not
        // the rate. The tag must have at least one record, since front() on an empty list is
        // undefined.
        service.OutputFormat() =
            ToOutputFormat(codec::CodecManager::Instance().Formats(tag).front());
        ASSERT_EQ(service.SuggestCaptureFormat(capture), 0);
        service.ChooserSetup(capture);
        service.SetConverterQueries({[] { return true; }, {}});
    }
    test::ScriptedCodecDialogs dialogs;
    test::ReportLog log;
    COutputFormat service;
    WAVEFORMATEX capture{};
};

TEST_F(DriverDetailsWindow, ShowsVersionAndTextsOfTheDriver) {
    Ready(0x55);
    CDriverDetailsDlg dialog(&service);
    EXPECT_EQ(dialog.windowTitle(), "Codec Details");
    EXPECT_EQ(dialog.parent(), nullptr);
    codec::DriverDetails details;
    ASSERT_EQ(service.GetDriverDetails(details, true), 0);
    // The expected start is built from the driver's own details, as version and name depend on the
    // installed library. The version is split as major, minor and 16-bit build.
    const QString expectedStart = QString("Version: %1.%2 (Build %3)\r\n%4\r\n")
                                      .arg(details.version >> 24)
                                      .arg((details.version >> 16) & 0xFF)
                                      .arg(details.version & 0xFFFF)
                                      .arg(QString::fromStdString(details.longName));
    EXPECT_TRUE(dialog.DetailsText().startsWith(expectedStart))
        << dialog.DetailsText().toStdString();
    auto* text = qobject_cast<QPlainTextEdit*>(dialog.Control(1140));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    // DetailsText keeps the \r\n line ends, while the text control returns plain \n, so only a
    // part of its text is compared.
    EXPECT_TRUE(text->toPlainText().contains(QString::fromStdString(details.copyright)));
    auto* icon = qobject_cast<QLabel*>(dialog.Control(1139));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull()) << "icon 128 stays when the driver has none";
    auto* about = qobject_cast<QPushButton*>(dialog.Control(1141));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), "&About this driver");
    EXPECT_TRUE(about->isEnabled());
    // The click travels from the button through the service to the scripted dialogs, where it is
    // counted.
    about->click();
    EXPECT_EQ(dialogs.aboutCalls, 1);
    // Qt counts the children of a hidden window as not visible, so the window must be shown before
    // the checks on the buttons mean anything.
    dialog.show();
    EXPECT_FALSE(dialog.Control(2)->isVisible()) << "Cancel is hidden";
    EXPECT_TRUE(dialog.Control(1)->isVisible());
    EXPECT_FALSE(dialog.grab().isNull());
    EXPECT_TRUE(log.reports.empty());
}

TEST_F(DriverDetailsWindow, DoesNotOpenWhenTheDetailsCannotBeRead) {
    // Both refusals return 2, the same number as the Cancel control's id, so a caller sees a
    // window that was not accepted.
    EXPECT_EQ(CDriverDetailsDlg::ShowDriverDetails(&service), 2) << "no engine yet";
    EXPECT_EQ(CDriverDetailsDlg::ShowDriverDetails(nullptr), 2);
    EXPECT_TRUE(log.reports.empty()) << "the check is silent";
}

}  // namespace
}  // namespace tw
