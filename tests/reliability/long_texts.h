#pragma once
// The long outside texts every backend's test draws: an ordinary long name, one past an
// edit's usual input limit, and 16 MiB.
#include <string>
#include <vector>

namespace testing_ui {

struct LongText {
    const char* name;
    std::string field;
};

inline std::vector<LongText> LongTexts() {
    return {
        {"an ordinary long name", "Alexander Maximilian von Hohenzollern"},
        {"past an edit's usual input limit", std::string(40'000, 'n') + "end"},
        {"16 MiB", "start" + std::string(16u << 20, 'x')},
    };
}

// A roster of one participant with the text as name and as phone number.
inline std::string LongTextRoster(const LongText& text) {
    return "h\n2048," + text.field + ",," + text.field + ",,Club\n";
}

}  // namespace testing_ui
