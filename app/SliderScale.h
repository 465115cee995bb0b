#pragma once
// The words of a slider's scale, each centred under the tick of its value. The page templates
// give a scale as one label with the words spread by spaces ("1       5        10"), which
// only lines up in the font it was measured for; here each word becomes its own label at the
// place the style draws the tick, and the spaced label is hidden.
// User-interface thread only.

#include <QString>
#include <utility>
#include <vector>

class QLabel;
class QSlider;
class QWidget;

namespace tw {

struct ScaleMark {
    int value;
    QString text;
};

// The label among `page`'s children whose text is `text`, or null.
QLabel* FindLabel(const QWidget& page, const QString& text);

// Hides `spaced` and puts one label per mark at its height, centred under the slider's
// position for the mark's value (kept inside the page). The new labels are the page's.
void PlaceScaleLabels(const QSlider& slider, QLabel& spaced, const std::vector<ScaleMark>& marks);

// The x coordinate in the slider's parent where the style draws the tick for `value`.
int TickX(const QSlider& slider, int value);

}  // namespace tw
