// Lumivo.exe carries the dialog templates and the string table as real resources, the same
// as the one table the program is built from.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/string_table.h"
#include "platform/ui/dialog.h"
#include "ui/resource.h"

namespace {

std::wstring ExePath() {
    std::string path = LUMIVO_EXE;
    // A path of the build machine, under Wine: its root is drive Z:.
    if (!path.empty() && path[0] == '/')
        path = "Z:" + path;
    return std::wstring(path.begin(), path.end());
}

class Module {
  public:
    Module()
        : m_module(::LoadLibraryExW(ExePath().c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~Module() {
        if (m_module)
            ::FreeLibrary(m_module);
    }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    HMODULE Get() const { return m_module; }

  private:
    HMODULE m_module;
};

// Reads an extended dialog template as the dialog manager does.
class TemplateReader {
  public:
    explicit TemplateReader(const WORD* words) : m_p(words) {}
    unsigned Word() { return *m_p++; }
    DWORD Dword() {
        const DWORD low = Word();
        return low | static_cast<DWORD>(Word()) << 16;
    }
    int Short() { return static_cast<short>(Word()); }
    std::u16string Text() {
        std::u16string text;
        while (*m_p != 0)
            text.push_back(static_cast<char16_t>(*m_p++));
        ++m_p;
        return text;
    }
    // A text, or an ordinal (0xFFFF, then the number) written as "#number".
    std::u16string TextOrOrdinal() {
        if (*m_p != 0xFFFF)
            return Text();
        ++m_p;
        const std::string number = "#" + std::to_string(Word());
        return std::u16string(number.begin(), number.end());
    }
    void AlignToDword(const WORD* start) {
        if ((m_p - start) % 2 != 0)
            ++m_p;
    }
    const WORD* At() const { return m_p; }

  private:
    const WORD* m_p;
};

// The dialog manager's numbers for the predefined window classes.
std::u16string ClassOrdinal(std::u16string name) {
    for (char16_t& c : name)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    const std::pair<const char16_t*, const char16_t*> known[] = {
        {u"BUTTON", u"#128"},  {u"EDIT", u"#129"},      {u"STATIC", u"#130"},
        {u"LISTBOX", u"#131"}, {u"SCROLLBAR", u"#132"}, {u"COMBOBOX", u"#133"}};
    for (const auto& [text, ordinal] : known)
        if (name == text)
            return ordinal;
    return name;
}

void ExpectTemplate(HMODULE module, UINT id, const DialogTemplate& t) {
    SCOPED_TRACE("dialog " + std::to_string(id));
    const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));
    ASSERT_NE(found, nullptr);
    const auto* start = static_cast<const WORD*>(::LockResource(::LoadResource(module, found)));
    ASSERT_NE(start, nullptr);
    TemplateReader r(start);
    EXPECT_EQ(r.Word(), 1u);
    EXPECT_EQ(r.Word(), 0xFFFFu);
    r.Dword();  // help id
    EXPECT_EQ(r.Dword(), t.exStyle);
    EXPECT_EQ(r.Dword(), t.style);
    const unsigned count = r.Word();
    EXPECT_EQ(count, t.controls.size());
    for (int v : {t.x, t.y, t.cx, t.cy})
        EXPECT_EQ(r.Short(), v);
    EXPECT_EQ(r.TextOrOrdinal(), u"");  // no menu
    EXPECT_EQ(r.TextOrOrdinal(), u"");  // the dialog class
    EXPECT_EQ(r.Text(), t.caption);
    EXPECT_EQ(r.Short(), t.pointSize);
    EXPECT_EQ(r.Short(), t.weight);
    const unsigned italicAndCharset = r.Word();
    EXPECT_EQ(italicAndCharset & 0xFF, t.italic ? 1u : 0u);
    EXPECT_EQ(italicAndCharset >> 8, static_cast<unsigned>(t.charset));
    EXPECT_EQ(r.Text(), t.fontFace);
    for (std::size_t i = 0; i < count && i < t.controls.size(); ++i) {
        const DialogControlTemplate& c = t.controls[i];
        SCOPED_TRACE("control " + std::to_string(i));
        r.AlignToDword(start);
        r.Dword();  // help id
        EXPECT_EQ(r.Dword(), c.exStyle);
        EXPECT_EQ(r.Dword(), c.style);
        for (int v : {c.x, c.y, c.cx, c.cy})
            EXPECT_EQ(r.Short(), v);
        EXPECT_EQ(static_cast<int>(r.Dword()), c.id);
        EXPECT_EQ(ClassOrdinal(r.TextOrOrdinal()), ClassOrdinal(c.windowClass));
        const std::string icon = "#" + std::to_string(c.iconId);
        EXPECT_EQ(r.TextOrOrdinal(),
                  c.iconId != 0 ? std::u16string(icon.begin(), icon.end()) : c.text);
        EXPECT_EQ(r.Word(), 0u);  // no creation data
    }
}

}  // namespace

// First: it needs the layer's own strings before the program's table is registered.
TEST(ExecutableResources, StringTableIsTheTablesStrings) {
    // Every number a string can have. The layer's own strings, which the executable does not
    // carry, before the program's table is there...
    std::vector<std::u16string> layer(0x10000);
    for (UINT id = 0; id < 0x10000; ++id)
        layer[id] = platform::LoadString(id).View();
    ui::RegisterResources();
    const Module exe;
    ASSERT_NE(exe.Get(), nullptr) << "Lumivo.exe could not be opened";
    // ...then each string the program's table gives is in the executable as it is, and a
    // number the executable has no string for is the layer's own.
    int carried = 0;
    for (UINT id = 0; id < 0x10000; ++id) {
        const wchar_t* text = nullptr;
        const int length = ::LoadStringW(exe.Get(), id, reinterpret_cast<LPWSTR>(&text), 0);
        const std::u16string table(platform::LoadString(id).View());
        if (length <= 0) {
            EXPECT_EQ(table, layer[id]) << "string " << id << " is not in Lumivo.exe";
            continue;
        }
        ++carried;
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text),
                                 static_cast<std::size_t>(length)),
                  table)
            << "string " << id;
    }
    EXPECT_GT(carried, 20);
}

TEST(ExecutableResources, DialogTemplatesAreTheTablesTemplates) {
    ui::RegisterResources();
    const Module exe;
    ASSERT_NE(exe.Get(), nullptr) << "Lumivo.exe could not be opened";
    for (const UINT id : {IDD_ABOUTBOX, IDD_MAIN}) {
        const DialogTemplate* t = platform::FindDialogTemplate(id);
        ASSERT_NE(t, nullptr);
        ExpectTemplate(exe.Get(), id, *t);
    }
}
