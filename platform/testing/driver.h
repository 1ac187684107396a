#pragma once
// Acting on the layer's windows as a user does, and looking at what only the screen shows,
// the same way on every backend. For tests only: the shipped program does not link it.
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/core/cstring.h"
#include "platform/ui/wnd.h"

namespace platform::testing {

enum class Key { Return, Escape, Tab, Space, Up, Down, F1, C };
enum Modifier : unsigned { NoModifier = 0, Shift = 1, Control = 2, Alt = 4 };

// Runs the action once, inside the next modal loop, as soon as that loop runs; nothing
// runs once the object is gone.
class InsideModalLoop {
  public:
    explicit InsideModalLoop(std::function<void()> action);
    ~InsideModalLoop();
    InsideModalLoop(const InsideModalLoop&) = delete;
    InsideModalLoop& operator=(const InsideModalLoop&) = delete;

    struct Impl;

  private:
    std::unique_ptr<Impl> m_impl;
};

// Calls back once, on the first event the window system delivers to any window (a window
// being shown, painted or activated), until the object is gone.
class OnFirstWindowEvent {
  public:
    explicit OnFirstWindowEvent(std::function<void()> callback);
    ~OnFirstWindowEvent();
    OnFirstWindowEvent(const OnFirstWindowEvent&) = delete;
    OnFirstWindowEvent& operator=(const OnFirstWindowEvent&) = delete;

    struct Impl;

  private:
    std::unique_ptr<Impl> m_impl;
};

// Notes whether any top-level window of the program is shown while the object lives.
class ShownWindowWatch {
  public:
    ShownWindowWatch();
    ~ShownWindowWatch();
    ShownWindowWatch(const ShownWindowWatch&) = delete;
    ShownWindowWatch& operator=(const ShownWindowWatch&) = delete;
    bool Seen() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> m_impl;
};

// Handles events until the window is shown and active; false if it never becomes so.
bool WaitForActive(CWnd& window);
// Presses and releases a key on the focused control and returns once both are handled,
// the dialog's own keys (Enter, Esc, Tab) included.
void PressKey(Key key, unsigned modifiers = NoModifier);
// Queues a key press on the focused control, a click on a control's middle, or the close
// box of a window, for the event loop to deliver later.
void PostKey(Key key);
void PostClick(CWnd& control);
void PostClose(CWnd& window);
// Handles every event waiting.
void ProcessEvents();
// The text an edit itself holds and lays out, which may be the start of a longer text the
// program set (GetWindowText gives that back whole).
CString ShownText(CWnd& edit);
// Whether a push button has the look of the button that Enter presses.
bool LooksDefault(CWnd& button);
// Presses a push button as a click on it does; returns once its handler has run.
void Click(CWnd& button);
// One click on an up-down control's arrow: the up arrow for +1, the down arrow for -1.
void ClickArrow(CWnd& upDown, int direction);
// An edit's selection as [start, end), the caret's position twice when nothing is selected;
// whether the user can change its text.
std::pair<int, int> Selection(CWnd& edit);
bool IsReadOnly(CWnd& edit);
// A report list view's columns as the user sees them: how many, each heading and width in
// pixels; and the extended style the program gave the list.
int ColumnCount(CWnd& list);
CString ColumnHeading(CWnd& list, int column);
int ColumnWidth(CWnd& list, int column);
DWORD ExtendedStyle(CWnd& list);
// The icon the window shows in its caption (big) or its task button (small).
HICON WindowIcon(CWnd& window, bool big);
// Another window of the program takes the activation, then gives it back to window; false
// if either did not become active.
bool ActivateAnotherWindowAndBack(CWnd& window);

// The text on the system clipboard as another program would paste it (line ends as the
// platform keeps them); empty when it holds no text.
CString ClipboardText();
// Puts the text on the clipboard as another program would.
void SetClipboardText(const CString& text);

// The process-wide set-up a test program of windows needs, for its main.
int RunTests(int argc, char** argv, int (*run)());

}  // namespace platform::testing
