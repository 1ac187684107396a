// Prints the program's dialog templates and string table as resource-script text, from the
// one table both builds use (ui/resources.cpp), for the Windows build's resource compiler.
// Built and run on the build machine: it takes the table's registrations itself.
#include <cstdio>
#include <map>
#include <span>
#include <string>

#include "platform/core/string_table.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "ui/resource.h"

// The icon and bitmap bytes are not the script's: lumivo.rc names their files.
extern const unsigned char kIconMainframe[] = {0};
extern const std::size_t kIconMainframeSize = 0;
extern const unsigned char kBitmapBackground[] = {0};
extern const std::size_t kBitmapBackgroundSize = 0;

namespace {
std::span<const platform::StringEntry> g_strings;
std::map<UINT, const DialogTemplate*> g_dialogs;

bool IsHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A wide string literal of the script: printable ASCII as it is, a quote doubled, every other
// unit as \x and four hex digits (and a hex digit right after one escaped too, so that no
// escape runs on into it).
std::string Literal(const char16_t* text) {
    std::string out = "L\"";
    bool afterEscape = false;
    for (const char16_t* p = text ? text : u""; *p; ++p) {
        const char16_t c = *p;
        if (c == u'"') {
            out += "\"\"";
            afterEscape = false;
        } else if (c >= 0x20 && c < 0x7F && c != u'\\' && !(afterEscape && IsHexDigit(c))) {
            out += static_cast<char>(c);
            afterEscape = false;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\x%04X", static_cast<unsigned>(c));
            out += escape;
            afterEscape = true;
        }
    }
    return out + "\"";
}

void PrintDialog(UINT id, const DialogTemplate& t) {
    std::printf("%u DIALOGEX %d, %d, %d, %d\n", id, t.x, t.y, t.cx, t.cy);
    std::printf("STYLE 0x%08lX\nEXSTYLE 0x%08lX\n", static_cast<unsigned long>(t.style),
                static_cast<unsigned long>(t.exStyle));
    std::printf("CAPTION %s\n", Literal(t.caption).c_str());
    if (t.style & DS_SETFONT)
        std::printf("FONT %d, %s, %d, %d, 0x%X\n", t.pointSize,
                    Literal(t.fontFace ? t.fontFace : u"MS Shell Dlg").c_str(), t.weight,
                    t.italic ? 1 : 0, static_cast<unsigned>(t.charset));
    std::printf("BEGIN\n");
    for (const DialogControlTemplate& c : t.controls) {
        // An icon static names its icon resource by number, as the dialog manager reads it.
        const std::string text =
            c.iconId != 0 ? std::to_string(c.iconId) : Literal(c.text ? c.text : u"");
        std::printf("    CONTROL %s, %d, %s, 0x%08lX, %d, %d, %d, %d, 0x%08lX\n", text.c_str(),
                    c.id, Literal(c.windowClass).c_str(), static_cast<unsigned long>(c.style), c.x,
                    c.y, c.cx, c.cy, static_cast<unsigned long>(c.exStyle));
    }
    std::printf("END\n\n");
}
}  // namespace

namespace platform {
void RegisterStringTable(std::span<const StringEntry> entries) {
    g_strings = entries;
}
void RegisterDialogTemplate(UINT id, const DialogTemplate* dialogTemplate) {
    g_dialogs[id] = dialogTemplate;
}
void RegisterBinaryResource(ResourceKind, UINT, const unsigned char*, std::size_t) {}
}  // namespace platform

int main() {
    ui::RegisterResources();
    std::printf("// Made by the build from ui/resources.cpp: edit that table, not this file.\n\n");
    for (const auto& [id, t] : g_dialogs)
        PrintDialog(id, *t);
    std::printf("STRINGTABLE\nBEGIN\n");
    for (const platform::StringEntry& entry : g_strings)
        std::printf("    %u, %s\n", entry.id, Literal(entry.text).c_str());
    std::printf("END\n");
    return g_strings.empty() || g_dialogs.empty() ? 1 : 0;
}
