#pragma once
// The errors the layer raises. The program catches none of them: the message dispatch
// reports them (see platform/ui), except CUserException, which only ends a data exchange.
#include "platform/core/cstring.h"

class CException {
  public:
    enum class Report { Stop, Exclamation, Silent };
    virtual ~CException() = default;
    virtual CString GetErrorMessage() const = 0;
    // How the dispatch shows it: the stop icon, or the exclamation icon.
    virtual Report GetReport() const { return Report::Stop; }
};

class CInvalidArgException : public CException {
  public:
    CString GetErrorMessage() const override;
};

class CMemoryException : public CException {
  public:
    CString GetErrorMessage() const override;
    Report GetReport() const override { return Report::Exclamation; }
};

class CFileException : public CException {
  public:
    explicit CFileException(CString fileName = {}) : m_fileName(std::move(fileName)) {}
    CString GetErrorMessage() const override;
    const CString& GetFileName() const { return m_fileName; }

  private:
    CString m_fileName;
};

// Ends a data exchange after its message has been shown; nothing more is reported.
class CUserException : public CException {
  public:
    CString GetErrorMessage() const override { return {}; }
    Report GetReport() const override { return Report::Silent; }
};
