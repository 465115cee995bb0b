/*
 * Shows one picture out of a numbered set. The calls build on each other: SetCount() makes empty
 * entries, SetImage() records resource numbers, ReloadImages() loads the pictures, and Select()
 * then displays one. A palette change loads them all again and refreshes the one on show.
 */
#include "ui/CImageStatic.h"

#include <QEvent>
#include <QPixmap>

#include "resources/pictures/Pictures.h"

namespace tw {

CImageStatic::CImageStatic(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void CImageStatic::SetCount(int n) {
    entries_.assign(static_cast<std::size_t>(std::max(0, n)), Entry{});
    // Dropping the selection keeps ReloadImages() from indexing an entry that no longer exists.
    selected_ = -1;
    clear();
}

int CImageStatic::SetImage(int index, int resourceId) {
    if (index < 0 || index >= Count()) {
        return -1;
    }
    Entry& e = entries_[static_cast<std::size_t>(index)];
    // The old image is dropped and the new one not yet loaded, so Select() refuses this entry
    // until ReloadImages() has run.
    e.image = QImage();
    e.resourceId = resourceId;
    return index;
}

void CImageStatic::ReloadImages() {
    for (Entry& e : entries_) {
        e.image = e.resourceId != 0
                      ? picture::LoadBitmap(e.resourceId, palette(), devicePixelRatioF())
                      : QImage();
    }
    if (selected_ >= 0) {
        const QImage& image = entries_[static_cast<std::size_t>(selected_)].image;
        if (image.isNull()) {
            clear();
        } else {
            setPixmap(QPixmap::fromImage(image));
        }
    }
}

int CImageStatic::Select(int index) {
    if (index < 0 || index >= Count() || entries_[static_cast<std::size_t>(index)].image.isNull()) {
        return -1;
    }
    // Selecting the shown entry again neither sets the pixmap nor resizes the label.
    if (index == selected_) {
        return index;
    }
    selected_ = index;
    const QImage& image = entries_[static_cast<std::size_t>(index)].image;
    setPixmap(QPixmap::fromImage(image));
    resize(image.deviceIndependentSize().toSize());
    return index;
}

void CImageStatic::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        ReloadImages();
    }
    QLabel::changeEvent(event);
}

}  // namespace tw
