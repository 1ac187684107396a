// Which static text labels which edit, for assistive technology.
#include <string_view>

#include "platform/ui/qt/dialog_impl.h"
#include "platform/ui/qt/edit.h"
#include "platform/ui/qt/static.h"

namespace platform {
namespace {
bool IsTextLabel(const DialogControlTemplate& c) {
    if (std::u16string_view(c.windowClass) != u"STATIC" || c.text == nullptr || *c.text == 0)
        return false;
    const DWORD kind = c.style & 0x1F;
    return kind <= 0x2 /* left, centre, right */ || kind == 0xB /* simple */ ||
           kind == 0xC /* left, no word wrap */;
}

// The label of an edit for assistive technology is the static text that stands where a
// reader looks for it: just above with the same left edge, or else just to the left on
// the same line. Templates may list the label anywhere, so only geometry pairs them.
int LabelFor(std::span<const DialogControlTemplate> controls, const DialogControlTemplate& edit,
             const std::vector<bool>& taken) {
    constexpr int kGap = 4;  // dialog units between a label and its control
    int above = -1;
    int left = -1;
    int leftGap = 0;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const DialogControlTemplate& c = controls[i];
        if (taken[i] || !IsTextLabel(c))
            continue;
        const int bottomGap = edit.y - (c.y + c.cy);
        if (c.x == edit.x && bottomGap >= 0 && bottomGap <= kGap && above < 0)
            above = static_cast<int>(i);
        const int rightGap = edit.x - (c.x + c.cx);
        const int middle = c.y + c.cy / 2;
        if (rightGap >= 0 && rightGap <= 2 * kGap && middle >= edit.y &&
            middle < edit.y + edit.cy && (left < 0 || rightGap < leftGap)) {
            left = static_cast<int>(i);
            leftGap = rightGap;
        }
    }
    return above >= 0 ? above : left;
}
}  // namespace

// Gives every edit without a name of its own the name of its label; children are in
// template order.
void LabelEdits(std::span<const DialogControlTemplate> controls,
                const std::vector<std::unique_ptr<WindowData>>& children) {
    std::vector<bool> taken(controls.size(), false);
    for (std::size_t i = 0; i < controls.size() && i < children.size(); ++i) {
        auto* edit = AdapterOf<EditAdapter>(children[i].get());
        if (edit == nullptr || !edit->Edit().accessibleName().isEmpty())
            continue;
        const int found = LabelFor(controls, controls[i], taken);
        if (found < 0)
            continue;
        const auto labelIndex = static_cast<std::size_t>(found);
        auto* label = AdapterOf<StaticAdapter>(children[labelIndex].get());
        if (label == nullptr)
            continue;
        taken[labelIndex] = true;
        label->Label(*edit, !(controls[labelIndex].style & SS_NOPREFIX));
    }
    // The dialog's other texts are its description (see accessible.cpp). Tied to the
    // dialog, they are not read once more as loose texts.
    for (std::size_t i = 0; i < controls.size() && i < children.size(); ++i) {
        auto* label = AdapterOf<StaticAdapter>(children[i].get());
        if (label != nullptr && !taken[i] && IsTextLabel(controls[i]))
            label->DescribeDialog();
    }
}

}  // namespace platform
