// Linked into the test binaries that run on a screen of scale 2: the scale is set before the
// binary's QApplication is made (QGuiApplication reads it once, when it starts).

#include <cstdlib>

namespace {

const bool kScaleSet = [] {
    setenv("QT_SCALE_FACTOR", "2", 1);
    return true;
}();

}  // namespace
