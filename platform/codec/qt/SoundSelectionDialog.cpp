#include "platform/codec/qt/SoundSelectionDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <set>
#include <tuple>

#include "platform/codec/CodecManager.h"
#include "platform/codec/CodecResult.h"

namespace tw::codec {
namespace {

// Shown at row 0 of the name box, which stands for "no name". Index tests against 0 rely on that
// position, and SaveAs refuses this text as a name.
const QString kUntitled = QStringLiteral("[untitled]");

QString FormatLine(const FormatRecord& record) {
    std::string description;
    CodecManager::Instance().Describe(record.View(), description);
    const auto f = record.Fields();
    // Adding 512 before the division rounds to the nearest KB: 11025 bytes per second gives 11537
    // / 1024 = 11, where plain division would give 10.
    const unsigned kbPerSec = (f.avgBytesPerSec + 512) / 1024;
    return QString::fromStdString(description) + QStringLiteral("    ") +
           QString::number(kbPerSec) + QStringLiteral(" KB/s");
}

const QString kCannotRecord = QStringLiteral("  (cannot be recorded)");

// Where a tag offers several bit rates for one rate and channel count (the MPEG layers,
// G.726), its list is long: it is grouped by rate, 44,100 Hz first, then the other rates from
// the highest down, stereo before mono, the bit rates rising within a group.
int RateRank(std::uint32_t rate) { return rate == 44100 ? 0 : 1; }

void GroupByRate(std::vector<FormatRecord>& formats) {
    std::stable_sort(formats.begin(), formats.end(),
                     [](const FormatRecord& a, const FormatRecord& b) {
                         const auto x = a.Fields();
                         const auto y = b.Fields();
                         return std::make_tuple(RateRank(x.sampleRate), -std::int64_t(x.sampleRate),
                                                -x.channels, x.avgBytesPerSec) <
                                std::make_tuple(RateRank(y.sampleRate), -std::int64_t(y.sampleRate),
                                                -y.channels, y.avgBytesPerSec);
                     });
}

bool HasRateChoice(const std::vector<FormatRecord>& formats) {
    std::set<std::pair<std::uint32_t, int>> shapes;
    for (const FormatRecord& r : formats) {
        const auto f = r.Fields();
        if (!shapes.emplace(f.sampleRate, f.channels).second) return true;
    }
    return false;
}

// The entry a tag opens at: 44,100 Hz stereo at 128 kbit/s or the nearest to it.
int DefaultEntry(const std::vector<FormatRecord>& formats) {
    int best = 0;
    std::int64_t bestDistance = -1;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const auto f = formats[i].Fields();
        const std::int64_t distance = std::llabs(std::int64_t(f.sampleRate) - 44100) * 1000000 +
                                      (f.channels == 2 ? 0 : 100000) +
                                      std::llabs(std::int64_t(f.avgBytesPerSec) - 16000);
        if (bestDistance < 0 || distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

SoundSelectionDialog::SoundSelectionDialog(FormatChooseRequest& request, QWidget* parent)
    : QDialog(parent),
      request_(request),
      named_(request.namedFormatsPath.empty() ? NamedFormats()
                                              : NamedFormats(request.namedFormatsPath)) {
    setWindowTitle(request.title.empty() ? QStringLiteral("Sound Selection")
                                         : QString::fromStdString(request.title));
    namePrompt_ = [](QWidget* p, const QString& proposal) -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(p, QStringLiteral("Save As"),
                                                   QStringLiteral("Save this format as:"),
                                                   QLineEdit::Normal, proposal, &ok);
        if (!ok) return std::nullopt;
        return text;
    };

    nameBox_ = new QComboBox(this);
    nameBox_->setObjectName("name");
    saveAsButton_ = new QPushButton(QStringLiteral("&Save As..."), this);
    removeButton_ = new QPushButton(QStringLiteral("&Remove"), this);
    tagBox_ = new QComboBox(this);
    tagBox_->setObjectName("format");
    formatBox_ = new QComboBox(this);
    formatBox_->setObjectName("attributes");
    formatBox_->setMinimumContentsLength(36);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameBox_, 1);
    nameRow->addWidget(saveAsButton_);
    nameRow->addWidget(removeButton_);
    auto* form = new QFormLayout;
    auto* nameLabel = new QLabel(QStringLiteral("&Name:"), this);
    nameLabel->setBuddy(nameBox_);
    form->addRow(nameLabel, nameRow);
    form->addRow(QStringLiteral("&Format:"), tagBox_);
    form->addRow(QStringLiteral("&Attributes:"), formatBox_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &SoundSelectionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SoundSelectionDialog::reject);
    connect(nameBox_, &QComboBox::currentIndexChanged, this, &SoundSelectionDialog::OnNameChosen);
    connect(tagBox_, &QComboBox::currentIndexChanged, this, &SoundSelectionDialog::OnTagChosen);
    connect(formatBox_, &QComboBox::currentIndexChanged, this,
            &SoundSelectionDialog::OnFormatChosen);
    connect(saveAsButton_, &QPushButton::clicked, this, &SoundSelectionDialog::SaveAs);
    connect(removeButton_, &QPushButton::clicked, this, &SoundSelectionDialog::RemoveName);

    FillTags();
    const QString startName = QString::fromStdString(request.name);
    FillNames(QString());
    const int named = startName.isEmpty() ? -1 : nameBox_->findData(startName);
    if (named > 0) {
        nameBox_->setCurrentIndex(named);
        OnNameChosen(named);
    } else if (request.startAtFormat && SelectFormat(request.format)) {
        const QString name = QString::fromStdString(named_.NameOf(request.format));
        nameBox_->setCurrentIndex(std::max(0, nameBox_->findData(name)));
    } else if (nameBox_->count() > 1) {
        nameBox_->setCurrentIndex(1);
        OnNameChosen(1);
    } else {
        OnTagChosen(tagBox_->currentIndex());
    }
    removeButton_->setEnabled(nameBox_->currentIndex() > 0);
}

// Asks canRecord once per distinct capture format and keeps the answer for the life of the dialog,
// keyed by the bytes in use, the first byteCount of the record. A format for which the codecs
// suggest no capture format is not listed.
bool SoundSelectionDialog::Listed(const FormatRecord& record) const {
    if (!request_.onlyRecordable || !request_.canRecord) return true;
    FormatRecord capture;
    if (CodecManager::Instance().Suggest(record.View(), capture) != kOk) return false;
    std::vector<std::uint8_t> key(capture.bytes.begin(), capture.bytes.begin() + capture.byteCount);
    auto it = recordable_.find(key);
    if (it == recordable_.end()) it = recordable_.emplace(key, request_.canRecord(capture)).first;
    return it->second;
}

void SoundSelectionDialog::FillNames(const QString& select) {
    updating_ = true;
    nameBox_->clear();
    nameBox_->addItem(kUntitled);
    problems_.clear();
    for (const std::string& name : named_.Names()) {
        const auto bytes = named_.ReadBytes(name);
        if (!bytes) continue;
        const QString text = QString::fromStdString(name);
        // A name this program cannot record stays in the list, marked, so that it can be
        // removed; what is wrong with it is its tooltip and the answer to OK.
        FormatRecord canonical;
        std::string problem;
        if (CodecManager::Instance().Check(*bytes, canonical, problem) != kOk) {
            nameBox_->addItem(text + kCannotRecord, text);
            nameBox_->setItemData(nameBox_->count() - 1, QString::fromStdString(problem),
                                  Qt::ToolTipRole);
            problems_[text] = QString::fromStdString(problem);
            continue;
        }
        if (!Listed(canonical)) continue;
        nameBox_->addItem(text, text);
    }
    nameBox_->setCurrentIndex(std::max(0, nameBox_->findData(select)));
    updating_ = false;
}

void SoundSelectionDialog::FillTags() {
    updating_ = true;
    tagBox_->clear();
    for (const FormatTagDetails& tag : CodecManager::Instance().Tags()) {
        // Under onlyRecordable a tag needs at least one listed format, so the search stops at the
        // first one found.
        bool any = !request_.onlyRecordable;
        if (!any)
            for (const FormatRecord& r : CodecManager::Instance().Formats(tag.tag))
                if ((any = Listed(r))) break;
        if (any) tagBox_->addItem(QString::fromStdString(tag.name), int(tag.tag));
    }
    updating_ = false;
}

void SoundSelectionDialog::FillFormats(std::uint16_t tag) {
    updating_ = true;
    formatBox_->clear();
    shownFormats_.clear();
    for (const FormatRecord& r : CodecManager::Instance().Formats(tag))
        if (Listed(r)) shownFormats_.push_back(r);
    if (HasRateChoice(shownFormats_)) GroupByRate(shownFormats_);
    for (const FormatRecord& r : shownFormats_) formatBox_->addItem(FormatLine(r));
    if (!shownFormats_.empty()) formatBox_->setCurrentIndex(DefaultEntry(shownFormats_));
    updating_ = false;
}

bool SoundSelectionDialog::SelectFormat(const FormatRecord& record) {
    const int tagIndex = tagBox_->findData(int(record.Fields().tag));
    if (tagIndex < 0) return false;
    updating_ = true;
    tagBox_->setCurrentIndex(tagIndex);
    updating_ = false;
    FillFormats(record.Fields().tag);
    auto select = [&](std::size_t i) {
        updating_ = true;
        formatBox_->setCurrentIndex(int(i));
        updating_ = false;
        return true;
    };
    for (std::size_t i = 0; i < shownFormats_.size(); ++i)
        if (shownFormats_[i] == record) return select(i);
    // A record stored earlier or written elsewhere: the listed format it stands for, as the
    // codec manager matches it (the fields that define the format, not the derived ones).
    FormatRecord canonical;
    std::string problem;
    if (CodecManager::Instance().Check(record.View(), canonical, problem) != kOk) return false;
    for (std::size_t i = 0; i < shownFormats_.size(); ++i)
        if (shownFormats_[i] == canonical) return select(i);
    return false;
}

QString SoundSelectionDialog::CurrentName() const {
    return nameBox_->currentIndex() > 0 ? nameBox_->currentData().toString() : QString();
}

QString SoundSelectionDialog::CurrentProblem() const {
    const auto it = problems_.find(CurrentName());
    return it == problems_.end() ? QString() : it->second;
}

std::optional<FormatRecord> SoundSelectionDialog::CurrentFormat() const {
    const int i = formatBox_->currentIndex();
    // The index is -1 when the list is empty.
    if (i < 0 || std::size_t(i) >= shownFormats_.size()) return std::nullopt;
    return shownFormats_[std::size_t(i)];
}

void SoundSelectionDialog::OnNameChosen(int index) {
    removeButton_->setEnabled(index > 0);
    if (updating_ || index <= 0) return;
    const auto bytes = named_.ReadBytes(nameBox_->itemData(index).toString().toStdString());
    if (!bytes) return;
    const auto record = ReadFormatRecord(*bytes);
    if (record) SelectFormat(*record);
}

void SoundSelectionDialog::OnTagChosen(int index) {
    if (updating_ || index < 0) return;
    FillFormats(static_cast<std::uint16_t>(tagBox_->itemData(index).toInt()));
    // FillFormats muted the signal of its own selection, so the reset of the name is requested by
    // hand.
    OnFormatChosen(formatBox_->currentIndex());
}

void SoundSelectionDialog::OnFormatChosen(int) {
    if (updating_) return;
    // A hand-picked format has no name until it is saved under one.
    nameBox_->setCurrentIndex(0);
    removeButton_->setEnabled(false);
}

void SoundSelectionDialog::SaveAs() {
    const auto format = CurrentFormat();
    if (!format) return;
    const auto answer = namePrompt_(this, CurrentName());
    if (!answer) return;
    const QString name = answer->trimmed();
    const std::string utf8 = name.toStdString();
    // The limit applies to UTF-8 bytes, not characters: "é" counts as two. Save comes last, so it
    // is tried just for names that pass the other tests.
    if (name.isEmpty() || name == kUntitled || utf8.size() > kFormatNameMax ||
        !named_.Save(utf8, *format)) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("The format could not be saved under the name "
                                            "\"%1\".")
                                 .arg(name));
        return;
    }
    FillNames(name);
    removeButton_->setEnabled(nameBox_->currentIndex() > 0);
}

void SoundSelectionDialog::RemoveName() {
    const QString name = CurrentName();
    if (name.isEmpty()) return;
    if (!named_.Remove(name.toStdString())) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("The name \"%1\" could not be removed.").arg(name));
        return;
    }
    // Only the name goes. The format boxes keep their selection, now shown as untitled.
    FillNames(QString());
    removeButton_->setEnabled(false);
}

void SoundSelectionDialog::accept() {
    const auto format = CurrentFormat();
    if (!format) return;  // nothing to choose (no format listed)
    if (const QString problem = CurrentProblem(); !problem.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), problem);
        return;
    }
    request_.format = *format;
    request_.name = CurrentName().toStdString();
    QDialog::accept();
}

}  // namespace tw::codec
