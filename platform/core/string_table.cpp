/*
 * Answers lookups by number from up to three places in turn, the first hit winning. Registering
 * swaps globals that no lock guards, so it must not overlap a lookup on another thread.
 */
#include "platform/core/string_table.h"

#include <optional>

namespace platform {
namespace {
constexpr StringEntry kLayerStrings[] = {
    {IDS_PARSE_INT_RANGE, u"Enter an integer between %1 and %2."},
    {IDS_PARSE_UINT, u"Enter a positive integer."},
    {IDS_FAILED_TO_LAUNCH_HELP, u"Failed to launch help."},
    {IDS_INVALID_ARGUMENT, u"Encountered an improper argument."},
    {IDS_OUT_OF_MEMORY, u"Out of memory."},
    {IDS_FILE_GENERIC, u"An unknown error occurred while accessing %1."},
    {IDS_UNNAMED_FILE, u"an unnamed file"},
};

std::span<const StringEntry> g_program;
ModuleStringReader g_module = nullptr;

std::optional<std::u16string_view> Find(UINT id) {
    if (g_module != nullptr)
        if (const std::u16string_view text = g_module(id); !text.empty())
            return text;
    // Of entries sharing a number the first wins. Unlike the reader's, an empty text here counts
    // as found: HasString is then true while LoadString gives an empty string.
    for (const StringEntry& e : g_program)
        if (e.id == id)
            return e.text;
    for (const StringEntry& e : kLayerStrings)
        if (e.id == id)
            return e.text;
    return std::nullopt;
}
}  // namespace

void RegisterStringTable(std::span<const StringEntry> entries) {
    // A second call replaces the earlier table whole; nothing is merged.
    g_program = entries;
}

void SetModuleStringReader(ModuleStringReader reader) {
    // Null drops the reader, and lookups go straight to the tables.
    g_module = reader;
}

CString LoadString(UINT id) {
    const auto text = Find(id);
    return text ? CString(*text) : CString();
}

bool HasString(UINT id) {
    return Find(id).has_value();
}

}  // namespace platform
