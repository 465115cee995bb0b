// Draws every picture of the main window's controls into one window and saves a grab of it:
// the bitmap buttons in each of their states (live CBitmapButtonPlus widgets), the CPU
// indicator images, the logo and colour maps, the oscilloscope showing silence, a mono and a
// stereo signal with clipping, the greyed display, the clickable label and the icons.
//   controls_gallery OUT.png [SCALE]   (SCALE: whole-number enlargement, default 1)
//   controls_gallery --layout OUT.png [SCALE]: template 102 laid out with these controls in
//   the application font, to check the pictures against the dialog-unit boxes.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "resources/MainDialogTemplate.h"
#include "resources/PictureIds.h"
#include "resources/pictures/Pictures.h"
#include "ui/CActiveLabel.h"
#include "ui/CBitmapButtonPlus.h"
#include "ui/CImageStatic.h"
#include "ui/COscilloscope.h"
#include "ui/DialogFontUnits.h"

using namespace tw;

namespace {

// Builds a window full of widgets, grabs it and writes the grab to an image file. The plain mode
// fills a grid row by row in main; --layout walks the dialog template in Layout and places a
// control for each entry. Both create the widgets first, show the window, initialise the
// oscilloscopes, let Qt handle its events and end in Save, whose result is the exit code. Caption
// and Picture make labels for the grid, and Tone makes the samples its oscilloscopes draw.
QLabel* Caption(const QString& text) {
    auto* label = new QLabel(text);
    QFont f = label->font();
    f.setPointSize(7);
    label->setFont(f);
    return label;
}

QLabel* Picture(const QImage& image) {
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(image));
    return label;
}

// A bitmap drawn at the screen's device pixel ratio, as the controls draw theirs.
QLabel* Picture(int resourceId) {
    return Picture(picture::LoadBitmap(resourceId, QApplication::palette(),
                                       QApplication::primaryScreen()->devicePixelRatio()));
}

// Returns interleaved 16-bit little-endian PCM, frames * channels * 2 bytes. The 440 Hz sine
// assumes 44,100 frames a second, and the second channel runs one radian ahead of the first so
// that left and right differ.
std::vector<std::uint8_t> Tone(int frames, int channels, double amplitude, bool clipLeft) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(frames * channels * 2));
    for (int i = 0; i < frames; ++i) {
        // Swells between 0 and 1 three times over the whole length: with 44,100 frames it starts
        // at 0.5, peaks at frame 3,675 and falls to 0 at frame 11,025.
        const double envelope = 0.5 + 0.5 * std::sin(i * 2 * M_PI / frames * 3);
        for (int c = 0; c < channels; ++c) {
            double v = amplitude * envelope * std::sin(i * 2 * M_PI * 440.0 / 44100 + c);
            // Channel 0 is also the one channel of a mono signal, so that clips too. With 44,100
            // frames the burst covers frames 14,701 to 15,099.
            if (clipLeft && c == 0 && i > frames / 3 && i < frames / 3 + 400) {
                v = 1.0;
            }
            const auto s = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
            const std::size_t at = static_cast<std::size_t>(i * channels + c) * 2;
            bytes[at] = static_cast<std::uint8_t>(s & 0xff);
            bytes[at + 1] = static_cast<std::uint8_t>((s >> 8) & 0xff);
        }
    }
    return bytes;
}

// The grab renders the window and its children as they stand, so changes must be made before the
// call. Returns the exit code: 0 when written, 1 when not.
int Save(QWidget& window, const char* path, int scale) {
    QImage image = window.grab().toImage();
    if (scale > 1) {
        // Repeats pixels instead of blending them: at scale 3 each becomes a sharp 3 by 3 square.
        image = image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    if (!image.save(QString::fromLocal8Bit(path))) {
        std::fprintf(stderr, "controls_gallery: could not write %s\n", path);
        return 1;
    }
    return 0;
}

// The controls are children of the window, which deletes them when it leaves scope. A case either
// ends in break with w set, and gets the template rectangle after the switch, or places its widget
// itself and uses continue.
int Layout(const char* path, int scale) {
    QWidget window;
    const DialogTemplate& dialog = MainDialogTemplate();
    const DialogUnits units = DialogUnitsOf(window.font());
    window.setFixedSize(DialogSize(units, dialog));
    std::vector<COscilloscope*> scopes;
    for (const ControlTemplate& c : dialog.controls) {
        const QRect r = ControlRect(units, c);
        const QString text = QString::fromUtf8(c.text);
        QWidget* w = nullptr;
        switch (c.controlClass) {
            case ControlClass::Label: {
                auto* label = new QLabel(text, &window);
                Qt::Alignment a = Qt::AlignTop;
                a |= (c.style & kStyleCenter)  ? Qt::AlignHCenter
                     : (c.style & kStyleRight) ? Qt::AlignRight
                                               : Qt::AlignLeft;
                label->setAlignment(a);
                w = label;
                break;
            }
            case ControlClass::ActiveLabel: {
                auto* label = new CActiveLabel(text, &window);
                label->setWordWrap((c.style & kStyleMultiLine) != 0);
                w = label;
                break;
            }
            case ControlClass::BitmapButton:
            case ControlClass::BitmapToggle: {
                // Only the corner comes from the template here, not the width and height. The
                // binding with the same control id supplies the pictures; without one the button
                // is never attached.
                auto* button = new CBitmapButtonPlus(&window);
                button->setText(text);
                button->move(r.topLeft());
                for (const BitmapButtonBinding& b : MainDialogBitmapButtons()) {
                    if (b.controlId == c.id) {
                        button->Attach(b.controlId, b.toggle, b.focusInsetX, b.focusInsetY,
                                       b.bitmapIds);
                    }
                }
                continue;
            }
            case ControlClass::Edit:
                w = new QLineEdit(text, &window);
                break;
            case ControlClass::PushButton:
            case ControlClass::DefaultPushButton:
                w = new QPushButton(text, &window);
                break;
            case ControlClass::ImageStatic: {
                auto* image = new CImageStatic(&window);
                image->move(r.topLeft());
                image->SetCount(6);
                for (int i = 0; i < 6; ++i) {
                    image->SetImage(i, picture::kCpuIndicator[i]);
                }
                image->ReloadImages();
                image->Select(2);
                continue;
            }
            case ControlClass::Oscilloscope: {
                auto* scope = new COscilloscope(&window);
                // Takes the position from the template but the size from the scope itself, so the
                // picture shows whether that size fits among its neighbours.
                scope->setGeometry(QRect(r.topLeft(), scope->sizeHint()));
                scopes.push_back(scope);
                continue;
            }
            case ControlClass::EtchedLine: {
                auto* line = new QFrame(&window);
                line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
                line->setGeometry(r.x(), r.y(), r.width(), 2);
                continue;
            }
            case ControlClass::GroupBox: {
                auto* group = new QGroupBox(text, &window);
                group->setGeometry(r);
                group->lower();  // drawn below the controls that follow it
                continue;
            }
            case ControlClass::RadioButton:
                w = new QRadioButton(text, &window);
                break;
            case ControlClass::CheckBox:
                w = new QCheckBox(text, &window);
                break;
            case ControlClass::DropDownList: {
                auto* list = new QComboBox(&window);
                // The template keeps all entries in one text, split at line breaks; empty parts
                // are dropped, so a break after the last entry adds no blank item.
                list->addItems(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
                w = list;
                break;
            }
            case ControlClass::Trackbar:
                w = new QSlider(Qt::Horizontal, &window);
                break;
        }
        w->setGeometry(r);
    }
    window.show();
    for (COscilloscope* scope : scopes) {
        scope->Initialise();
    }
    QApplication::processEvents();
    return Save(window, path, scale);
}

}  // namespace

int main(int argc, char** argv) {
    // Qt takes its own options, such as -platform, out of argc and argv here, so the arguments are
    // read only afterwards.
    QApplication app(argc, argv);
    if (argc >= 3 && std::string_view(argv[1]) == "--layout") {
        return Layout(argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 1);
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: controls_gallery [--layout] OUT.png [SCALE]\n");
        return 2;
    }
    // Text that is no number reads as 0 and, like a negative value, becomes 1.
    const int scale = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;

    QWidget window;
    auto* grid = new QGridLayout(&window);
    grid->setSpacing(6);
    int row = 0;

    // The index is the state number used for the buttons below: 0 to 3 combine checked (1) and
    // pressed (2), while 6 and 7 are the disabled pair. States 4 and 5 are not drawn.
    const char* states[] = {"normal", "checked", "pressed",  "pressed+chk",
                            "",       "",        "disabled", "disabled+chk"};
    for (int col = 0; col < 8; ++col) {
        if (col != 4 && col != 5) {
            // Closes the gap left by 4 and 5: states 0 to 3 go to columns 1 to 4, and 6 and 7 to
            // columns 5 and 6.
            grid->addWidget(Caption(states[col]), row, 1 + (col > 5 ? col - 2 : col));
        }
    }
    ++row;
    const DialogTemplate& dialog = MainDialogTemplate();
    for (const BitmapButtonBinding& b : MainDialogBitmapButtons()) {
        // Every bound control id must exist in the template, since the result of Find is
        // dereferenced. The '&' that marks the shortcut key is removed from the caption.
        grid->addWidget(Caption(QString::fromUtf8(dialog.Find(b.controlId)->text).remove('&')), row,
                        0);
        int col = 1;
        for (int state : {0, 1, 2, 3, 6, 7}) {
            if (!b.toggle && (state == 1 || state == 3 || state == 7)) {
                // A button that is no toggle has no checked states; the column still advances, so
                // its disabled picture stays under the caption in column 5.
                ++col;
                continue;
            }
            auto* button = new CBitmapButtonPlus;
            button->Attach(b.controlId, b.toggle, b.focusInsetX, b.focusInsetY, b.bitmapIds);
            button->SetCheck(state == 1 || state == 3 || state == 7 ? 1 : 0);
            if (state == 2 || state == 3) {
                button->setDown(true);
            }
            if (state >= 6) {
                button->setEnabled(false);
            }
            grid->addWidget(button, row, col++, Qt::AlignLeft | Qt::AlignVCenter);
        }
        ++row;
    }

    grid->addWidget(Caption("CPU"), row, 0);
    {
        auto* box = new QWidget;
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        for (int id : picture::kCpuIndicator) {
            h->addWidget(Picture(id));
        }
        grid->addWidget(box, row, 1, 1, 3, Qt::AlignLeft);
    }
    ++row;

    grid->addWidget(Caption("scope"), row, 0);
    grid->addWidget(Picture(picture::kLogo), row, 1);
    grid->addWidget(Picture(picture::kMonoColourMap), row, 2);
    grid->addWidget(Picture(picture::kStereoColourMap), row, 3);
    ++row;

    std::vector<COscilloscope*> scopes;
    // One each for silence, mono, stereo and the greyed display, in that order; the indexes below
    // rely on it. The first is given no data at all.
    for (int i = 0; i < 4; ++i) {
        auto* scope = new COscilloscope;
        scope->setFixedSize(scope->sizeHint());
        grid->addWidget(scope, row, 1 + i);
        scopes.push_back(scope);
    }
    ++row;
    auto* label = new CActiveLabel("choose file format");
    grid->addWidget(label, row, 1, 1, 3);
    auto* hover = new CActiveLabel("hover colour");
    grid->addWidget(hover, row, 4, 1, 2);
    ++row;

    grid->addWidget(Caption("icons"), row, 0);
    int col = 1;
    for (int id : {picture::kAppIcon, picture::kTrayIcon, picture::kTrayIconRecording}) {
        for (int size : {16, 32}) {
            grid->addWidget(Picture(picture::LoadIcon(id).pixmap(size).toImage()), row, col++);
        }
    }

    window.show();
    // Each scope is initialised after show() and before it is given a format or data.
    for (COscilloscope* scope : scopes) {
        scope->Initialise();
    }
    scopes[1]->SetFormat(COscilloscope::kFormatSixteenBit);
    const auto mono = Tone(44100, 1, 0.9, true);
    // The length is in bytes, not samples: one second of mono is 88,200 bytes, and the stereo
    // buffer below is 176,400. Both vectors live until main returns, so their data outlasts the
    // grab.
    scopes[1]->Draw(mono.data(), static_cast<std::uint32_t>(mono.size()));
    scopes[2]->SetFormat(COscilloscope::kFormatSixteenBit | COscilloscope::kFormatStereo);
    const auto stereo = Tone(44100, 2, 0.8, true);
    scopes[2]->Draw(stereo.data(), static_cast<std::uint32_t>(stereo.size()));
    scopes[3]->SetEnabled(false);
    // The hover colour is set by hand, so the picture does not depend on where the pointer is.
    // Changing a copy of the label's palette leaves its other colours as they are.
    hover->setPalette([&] {
        QPalette p = hover->palette();
        p.setColor(QPalette::WindowText, CActiveLabel::kHoverTextColour);
        return p;
    }());
    app.processEvents();
    return Save(window, argv[1], scale);
}
