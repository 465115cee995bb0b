/*
 * Builds the widgets of an options page from its dialog template and moves option values from
 * settings record to member to control and back, steered by the rows handed to Bind. The
 * constructor creates the widgets, so a derived constructor can already look them up; ranges,
 * limits and values wait for OnInitPage, because the table is bound only after the base is
 * constructed. Load and Store work between record and members in table order, Exchange between
 * members and controls in the order of exchangeOrder_. StoreValues reads members, not controls, so
 * OnKillActive has to run before OnOK for edits to be stored.
 */
#include "app/COptionsPageBase.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <algorithm>
#include <cassert>
#include <utility>
#include <variant>

#include "app/CSettings.h"
#include "app/DataExchange.h"
#include "resources/OptionsPageTemplates.h"
#include "ui/DialogFontUnits.h"

namespace tw {
namespace {

// The text broken into lines at blanks so that each line fits `width` pixels (a word longer
// than a line stays whole). Existing line breaks are kept.
QString WrapToWidth(const QString& text, const QFontMetrics& metrics, int width) {
    // With room for 10 equally wide characters, "one two three" becomes "one two" and "three": the
    // candidate of 13 characters is too wide, so the line so far is finished and the word starts
    // the next one.
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        // Splitting keeps empty parts, so a double blank between two words on one line survives
        // the joining.
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // The isEmpty test keeps an overlong word from being preceded by an empty line.
            if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > width) {
                lines << line;
                line = word;
            } else {
                line = candidate;
            }
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// Centre wins when both style bits are set; with neither, the text is left-aligned.
Qt::Alignment TextAlignment(std::uint32_t style) {
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (style & kStyleCenter) {
        horizontal = Qt::AlignHCenter;
    } else if (style & kStyleRight) {
        horizontal = Qt::AlignRight;
    }
    return horizontal | Qt::AlignTop;
}

// Get and Set are overloaded for int and string so that the generic lambdas in Load and Store can
// serve either member type with one call.
int Get(const CSettings& settings, int item, int& value, bool wantDefault) {
    return settings.GetInt(item, value, wantDefault);
}

int Get(const CSettings& settings, int item, std::string& text, bool wantDefault) {
    return settings.GetString(item, text, wantDefault);
}

void Set(CSettings& settings, int item, int value) { settings.SetInt(item, value); }

void Set(CSettings& settings, int item, const std::string& text) { settings.SetString(item, text); }

}  // namespace

COptionsPageBase::COptionsPageBase(unsigned templateId, CSettings* settings, MessageBoxes& boxes,
                                   QWidget* parent)
    : QWidget(parent), templateId_(templateId), settings_(settings), boxes_(boxes) {
    // templateId must name an existing template, as the result is dereferenced for BuildControls.
    const DialogTemplate* dialog = FindDialogTemplate(templateId);
    assert(dialog != nullptr);
    BuildControls(*dialog);
}

COptionsPageBase::~COptionsPageBase() = default;

QString COptionsPageBase::Title() const { return QString::fromUtf8(OptionsPageTitle(templateId_)); }

QWidget* COptionsPageBase::Control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

// Groups are filed under the id of their first button; the id of a later button in the group finds
// nothing.
QButtonGroup* COptionsPageBase::RadioGroup(int firstId) const {
    const auto found = radioGroups_.find(firstId);
    return found == radioGroups_.end() ? nullptr : found->second;
}

// Template order matters here, since neighbouring radio buttons form a group. Each widget is
// created as a child of the page, which deletes it, so the maps hold plain pointers.
void COptionsPageBase::BuildControls(const DialogTemplate& dialog) {
    const DialogUnits units = DialogUnitsOf(font());
    setFixedSize(DialogSize(units, dialog));

    QButtonGroup* radios = nullptr;
    for (const ControlTemplate& c : dialog.controls) {
        const QString text = QString::fromUtf8(c.text);
        const QRect rect = ControlRect(units, c);
        if (c.controlClass != ControlClass::RadioButton) {
            radios = nullptr;  // a run of radio buttons ends at any other control
        }
        QWidget* widget = nullptr;
        switch (c.controlClass) {
            case ControlClass::GroupBox:
                widget = new QGroupBox(text, this);
                break;
            case ControlClass::RadioButton: {
                auto* radio = new QRadioButton(text, this);
                radio->setAutoExclusive(false);  // the group decides
                // The group style starts a new group even inside a run of radio buttons, which
                // keeps two adjacent groups apart.
                if (radios == nullptr || (c.style & kStyleGroup)) {
                    radios = new QButtonGroup(this);
                    radioGroups_[c.id] = radios;
                }
                // The size before the insertion becomes the button's id, so the ids run 0, 1, 2 in
                // template order.
                radios->addButton(radio, static_cast<int>(radios->buttons().size()));
                widget = radio;
                break;
            }
            case ControlClass::CheckBox: {
                auto* box = new QCheckBox(this);
                if (c.style & kStyleMultiLine) {
                    // A check box does not wrap its text by itself.
                    const int indicator =
                        style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                        style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
                    // The box and its gap use up part of the control: at a width of 200 pixels
                    // with 20 for both, the text wraps at 180.
                    box->setText(WrapToWidth(text, box->fontMetrics(), rect.width() - indicator));
                } else {
                    box->setText(text);
                }
                // Unlike the visible text, the accessible name has no line breaks added by
                // wrapping.
                box->setAccessibleName(text);
                widget = box;
                break;
            }
            case ControlClass::DropDownList: {
                auto* list = new QComboBox(this);
                // The template text holds the entries, one per line. Splitting an empty text would
                // yield one empty entry, so that case adds nothing.
                if (!text.isEmpty()) {
                    list->addItems(text.split(QLatin1Char('\n')));
                }
                widget = list;
                break;
            }
            case ControlClass::Trackbar: {
                auto* slider = new QSlider(Qt::Horizontal, this);
                slider->setTickPosition((c.style & kStyleTicks) ? QSlider::TicksBelow
                                                                : QSlider::NoTicks);
                widget = slider;
                break;
            }
            case ControlClass::Edit: {
                auto* edit = new QLineEdit(text, this);
                if (c.style & kStyleRight) {
                    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                }
                widget = edit;
                break;
            }
            case ControlClass::PushButton:
            case ControlClass::DefaultPushButton:
                widget = new QPushButton(text, this);
                break;
            case ControlClass::Label:
            default: {
                // The pages use no other kind; anything else would be shown as its text.
                auto* label = new QLabel(this);
                label->setTextFormat(Qt::PlainText);
                label->setText(text);
                label->setAlignment(TextAlignment(c.style));
                label->setWordWrap((c.style & kStyleMultiLine) != 0);
                widget = label;
                break;
            }
        }
        widget->setGeometry(rect);
        // A control without an id is shown but cannot be found through Control.
        if (c.id != kNoId) {
            widget->setObjectName(QStringLiteral("control%1").arg(c.id));
            controls_[c.id] = widget;
        }
    }

    // ControlAs gives null when the template has no such button, and nothing is connected then.
    if (auto* defaultButton = ControlAs<QPushButton>(kDefaultButtonId)) {
        connect(defaultButton, &QPushButton::clicked, this, &COptionsPageBase::OnDefault);
    }
}

void COptionsPageBase::OnInitPage() {
    if (initialised_) {
        return;
    }
    initialised_ = true;
    // Ranges come before values because a QSlider clamps whatever it is given to its range. The
    // page's own set-up can rely on them too.
    SetUpBoundControls();
    SetUpControls();
    if (LoadValues(false) == 0) {
        RefreshControls();
    }
}

bool COptionsPageBase::OnKillActive() { return UpdateData(true); }

void COptionsPageBase::OnOK() {
    // The members of a page that was never shown have not been loaded from the record; storing
    // them would replace the user's settings with initial zeros and empty strings.
    if (initialised_) {
        StoreValues();
    }
}

void COptionsPageBase::OnDefault() {
    if (settings_ != nullptr && LoadValues(true) == 0) {
        RefreshControls();
    }
}

bool COptionsPageBase::UpdateData(bool saveAndValidate) {
    DataExchange dx(saveAndValidate, boxes_);
    return DoDataExchange(dx);
}

int COptionsPageBase::RefreshControls() {
    UpdateData(false);
    return 0;
}

void COptionsPageBase::Bind(std::vector<OptionBinding> table) {
    table_ = std::move(table);
    exchangeOrder_.resize(table_.size());
    for (std::size_t i = 0; i < table_.size(); ++i) {
        exchangeOrder_[i] = i;
    }
    // Rows with equal steps keep their table order. Steps 3, 4, 2, 5, 0, 1 give the index order 4,
    // 5, 2, 0, 1, 3. Only the indices are sorted, so loading and storing still follow the table.
    std::stable_sort(exchangeOrder_.begin(), exchangeOrder_.end(),
                     [this](std::size_t a, std::size_t b) {
                         return table_[a].exchangeStep < table_[b].exchangeStep;
                     });
}

void COptionsPageBase::SetUpBoundControls() {
    for (const OptionBinding& row : table_) {
        if (row.controlId == OptionBinding::kNoControl) continue;
        if (row.kind == OptionBinding::Kind::Slider) {
            auto* slider = ControlAs<QSlider>(row.controlId);
            slider->setRange(0, row.limit);
            slider->setTickInterval(1);
            slider->setPageStep(1);
        } else if (row.kind == OptionBinding::Kind::Text && row.limit > 0) {
            // A text row with limit 0 gets no typing limit. Number rows get none either; their
            // limit is a largest value, applied in Exchange.
            LimitTyping(ControlAs<QLineEdit>(row.controlId), row.limit);
        }
    }
}

int COptionsPageBase::LoadValues(bool wantDefault) {
    if (settings_ == nullptr) {
        return -1;
    }
    for (const OptionBinding& row : table_) {
        // A row that keeps its stored value is read as current even when defaults are wanted: with
        // 20 stored and 50 typed, the Default button brings back 20.
        Load(row, wantDefault && row.onDefault == OptionBinding::OnDefault::Reset);
    }
    return 0;
}

int COptionsPageBase::StoreValues() {
    if (settings_ == nullptr) {
        return -1;
    }
    for (const OptionBinding& row : table_) {
        Store(row);
    }
    return 0;
}

bool COptionsPageBase::DoDataExchange(DataExchange& dx) {
    for (std::size_t index : exchangeOrder_) {
        // At a refusal the rows earlier in the order have already been exchanged, and the later
        // ones are not touched.
        if (!Exchange(dx, table_[index])) {
            return false;
        }
    }
    return true;
}

bool COptionsPageBase::Exchange(DataExchange& dx, const OptionBinding& row) {
    using Kind = OptionBinding::Kind;
    // Such a row lives only in its member; reporting success lets the exchange go on to the next
    // row.
    if (row.controlId == OptionBinding::kNoControl) return true;
    // Text is handled before the switch because its member is a string pointer, for which the
    // std::get<int*> below would throw.
    if (row.kind == Kind::Text) {
        auto* edit = ControlAs<QLineEdit>(row.controlId);
        std::string& text = *std::get<std::string*>(row.member);
        dx.Text(edit, text);
        return row.limit <= 0 || dx.MaxChars(edit, text, row.limit);
    }
    int& value = *std::get<int*>(row.member);
    switch (row.kind) {
        case Kind::Check:
            dx.Check(ControlAs<QAbstractButton>(row.controlId), value);
            return true;
        case Kind::Radio:
            dx.Radio(RadioGroup(row.controlId), value);
            return true;
        case Kind::List:
            dx.ListIndex(ControlAs<QComboBox>(row.controlId), value);
            return true;
        case Kind::Slider:
            dx.Slider(ControlAs<QSlider>(row.controlId), value);
            return true;
        case Kind::Number:
            return dx.Int(ControlAs<QLineEdit>(row.controlId), value, 0, row.limit);
        case Kind::Text:
            break;
    }
    return true;
}

void COptionsPageBase::Load(const OptionBinding& row, bool wantDefault) const {
    // The pointer type held in the row's variant picks the Get overload, so a row's member has to
    // match the type of its item.
    const int result = std::visit(
        [&](auto* member) { return Get(*settings_, row.item, *member, wantDefault); }, row.member);
    assert(result == 0);
    (void)result;
}

void COptionsPageBase::Store(const OptionBinding& row) {
    std::visit([&](auto* member) { Set(*settings_, row.item, *member); }, row.member);
    // SaveItem receives only the item number, so the new value has to be in the record before this
    // call.
    settings_->SaveItem(row.item);
}

// The limit follows the text down. With maxChars 3, a field holding 5 characters has limit 5;
// deleting one lowers it to 4, and from 3 characters downwards it stays at 3. The field is also
// the context of the connection, so the handler ends with it.
void COptionsPageBase::LimitTyping(QLineEdit* edit, int maxChars) {
    edit->setMaxLength(std::max<int>(maxChars, static_cast<int>(edit->text().size())));
    connect(edit, &QLineEdit::textChanged, edit, [edit, maxChars](const QString& text) {
        edit->setMaxLength(std::max<int>(maxChars, static_cast<int>(text.size())));
    });
}

}  // namespace tw
