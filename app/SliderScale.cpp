/*
 * Replaces a slider's spaced-out scale label by separate labels, asking the widget style through
 * TickX where each value lies. Positions are computed once, so slider and page need their final
 * geometry before PlaceScaleLabels runs.
 */
#include "app/SliderScale.h"

#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

namespace tw {

QLabel* FindLabel(const QWidget& page, const QString& text) {
    for (QLabel* label : page.findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->text() == text) return label;
    return nullptr;
}

// Asks the style where the handle would stand at the value, through an option filled by hand, so
// the slider itself does not move.
int TickX(const QSlider& slider, int value) {
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.tickPosition = slider.tickPosition();
    option.tickInterval = slider.tickInterval();
    option.sliderPosition = value;
    option.sliderValue = value;
    option.subControls = QStyle::SC_SliderHandle;
    const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &option,
                                                        QStyle::SC_SliderHandle, &slider);
    // The handle's rectangle is relative to the slider; adding its x gives parent coordinates, so
    // the spaced label must share that parent.
    return slider.x() + handle.center().x();
}

void PlaceScaleLabels(const QSlider& slider, QLabel& spaced, const std::vector<ScaleMark>& marks) {
    QWidget* page = spaced.parentWidget();
    spaced.hide();
    for (const ScaleMark& mark : marks) {
        auto* label = new QLabel(mark.text, page);
        label->setTextFormat(Qt::PlainText);
        label->setFont(spaced.font());
        label->adjustSize();
        const int width = label->sizeHint().width();
        int x = TickX(slider, mark.value) - width / 2;
        // For a label wider than the page the inner max keeps the upper bound at 0, as clamp needs
        // bounds in order.
        if (page != nullptr) x = std::clamp(x, 0, std::max(0, page->width() - width));
        label->setGeometry(x, spaced.y(), width, spaced.height());
        label->show();
    }
}

}  // namespace tw
