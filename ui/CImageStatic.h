#pragma once
// A static control that shows one of several pictures (the main window's CPU indicator).
// Entries are set by resource number and loaded for the current palette; they are loaded
// again when the palette changes, so they follow the current colours.
// User-interface thread only.

#include <QImage>
#include <QLabel>
#include <vector>

namespace tw {

class CImageStatic : public QLabel {
    Q_OBJECT
public:
    explicit CImageStatic(QWidget* parent = nullptr);

    // Frees the old entries and makes n empty ones; nothing is shown afterwards.
    void SetCount(int n);
    int Count() const { return static_cast<int>(entries_.size()); }

    // Releases the entry's picture and records the resource number. Returns index, or -1
    // for an index outside the array.
    int SetImage(int index, int resourceId);

    // Loads every entry's picture from its resource number (and shows the selected one anew).
    void ReloadImages();

    // Shows the entry. Returns index, or -1 (and changes nothing) for an index outside the
    // array or an entry without picture. Selecting the entry already shown does nothing.
    int Select(int index);
    int Selected() const { return selected_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Entry {
        QImage image;
        int resourceId = 0;
    };
    std::vector<Entry> entries_;
    int selected_ = -1;
};

}  // namespace tw
