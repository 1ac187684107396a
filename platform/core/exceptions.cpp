/*
 * Message texts are looked up in the string table only when asked for; the exception itself
 * carries at most a file name.
 */
#include "platform/core/exceptions.h"

#include "platform/core/string_table.h"

CString CInvalidArgException::GetErrorMessage() const {
    return platform::LoadString(platform::IDS_INVALID_ARGUMENT);
}

CString CMemoryException::GetErrorMessage() const {
    return platform::LoadString(platform::IDS_OUT_OF_MEMORY);
}

CString CFileException::GetErrorMessage() const {
    // The constructor's file name defaults to empty, so a substitute text takes its place in the
    // message.
    const CString name =
        m_fileName.IsEmpty() ? platform::LoadString(platform::IDS_UNNAMED_FILE) : m_fileName;
    return FormatMessageText(platform::LoadString(platform::IDS_FILE_GENERIC), name);
}
