#include <gtest/gtest.h>

#include "ui/DialogFilter.h"

namespace tw {
namespace {

TEST(DialogFilter, PairsBecomeQtFilterEntries) {
    struct Case {
        const char* pairs;
        const char* filter;
    } const cases[] = {
        {"Wave (*.wav)|*.wav|All (*.*)|*.*|", "Wave (*.wav);;All (*.*)"},
        {"Mp3 (*.mp3)|*.mp3|All (*.*)|*.*|", "Mp3 (*.mp3);;All (*.*)"},
        // a description without its patterns gets them; several patterns are blank-separated
        {"Sound|*.wav;*.raw|", "Sound (*.wav *.raw)"},
        {"|", ""},
        {"", ""},
        // an empty pair ends the list
        {"Wave (*.wav)|*.wav||||All (*.*)|*.*|", "Wave (*.wav)"},
    };
    for (const Case& c : cases) EXPECT_EQ(QtFileDialogFilter(c.pairs), c.filter) << c.pairs;
}

}  // namespace
}  // namespace tw
