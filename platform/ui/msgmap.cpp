// Message maps, the search through a class's chain of them and the default handlers: the
// same on every backend.
#include "platform/ui/msgmap.h"

#include "platform/ui/wnd.h"

// The end of each chain: no entries but the terminator, and a null base that stops the search.
const MessageMap* CCmdTarget::GetThisMessageMap() {
    static const MessageMapEntry entries[] = {{0, 0, 0, nullptr}};
    static const MessageMap map{nullptr, entries};
    return &map;
}

namespace {
// A null lParam matches no entry, so such a WM_NOTIFY falls through to the default handling.
bool NotifiesEntry(const MessageMapEntry& e, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    return header != nullptr && header->idFrom == e.id && header->code == e.code;
}
}  // namespace

bool CCmdTarget::DispatchToMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    for (const MessageMap* map = GetMessageMap(); map != nullptr;
         map = map->base ? map->base() : nullptr) {
        for (const MessageMapEntry* e = map->entries; e->message != 0; ++e) {
            if (e->message != message)
                continue;
            // The id is in the low word and the code in the high one: wParam 0x00030064 is id 100
            // with code 3, which an ON_COMMAND entry for 100 passes over, as it asks for
            // BN_CLICKED.
            if (message == WM_COMMAND && (e->id != LOWORD(wParam) || e->code != HIWORD(wParam)))
                continue;
            if (message == WM_NOTIFY && !NotifiesEntry(*e, lParam))
                continue;
            result = e->call(*this, wParam, lParam);
            return true;
        }
    }
    return false;
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A stack, because a handler may cause another message to arrive here before it returns. Pop
    // also runs when a handler throws, so Default() finds the outer message again.
    m_current.push_back({message, wParam, lParam});
    struct Pop {
        std::vector<Current>& v;
        ~Pop() { v.pop_back(); }
    } pop{m_current};
    LRESULT result = 0;
    if (DispatchToMap(message, wParam, lParam, result))
        return result;
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::Default() {
    if (m_current.empty())
        return 0;
    // Copied, as a nested message may grow the vector and move its elements.
    const Current c = m_current.back();
    return DefWindowProc(c.message, c.wParam, c.lParam);
}

// This and the handlers below ignore their arguments: Default() passes on the message as it
// arrived, so values changed by an override have no effect.
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnPaint() {
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM) {
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*) {
    return static_cast<BOOL>(Default());
}
HCURSOR CWnd::OnQueryDragIcon() {
    return reinterpret_cast<HCURSOR>(Default());
}
void CWnd::OnWindowPosChanging(WINDOWPOS*) {
    Default();
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
