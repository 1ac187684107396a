#include "platform/ui/prompts.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>

#include "platform/core/string_table.h"
#include "platform/ui/app.h"
#include "platform/ui/backend.h"
#include "platform/ui/qt/plain_text.h"
#include "platform/ui/qt/window.h"

using platform::FromQString;
using platform::ToQString;

namespace {

QWidget* VisibleOwner(HWND owner) {
    QWidget* widget = platform::WidgetOf(owner);
    return widget && widget->isVisible() ? widget : nullptr;
}

class ToolkitPrompts : public Prompts {
  public:
    int MessageBox(const MessageBoxRequest& request) override {
        QMessageBox box(VisibleOwner(request.owner));
        box.setWindowTitle(platform::PlainTitle(request.caption));
        box.setTextFormat(Qt::PlainText);
        box.setText(ToQString(request.text));
        switch (request.type & MB_ICONMASK) {
            case MB_ICONSTOP:
                box.setIcon(QMessageBox::Critical);
                break;
            case MB_ICONQUESTION:
                box.setIcon(QMessageBox::Question);
                break;
            case MB_ICONEXCLAMATION:
                box.setIcon(QMessageBox::Warning);
                break;
            case MB_ICONINFORMATION:
                box.setIcon(QMessageBox::Information);
                break;
            default:
                break;
        }
        box.setStandardButtons(QMessageBox::Ok);
        // Application-modal: the owner takes no input until the box is closed.
        box.exec();
        return IDOK;
    }

    bool ChooseFile(const FileDialogRequest& request, CString& path) override {
        QFileDialog dialog(VisibleOwner(request.owner));
        // The toolkit's own dialog, the same everywhere; no desktop dialog service.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        // Choosing a file changes none: no new folder, no rename, no delete.
        dialog.setOption(QFileDialog::ReadOnly, true);
        dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        // A typed name of a missing file is returned like any other.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(ToQString(request.defaultExtension));
        dialog.setNameFilters(NameFilters(ToQString(request.filter)));
        if (!request.fileName.IsEmpty())
            dialog.selectFile(ToQString(request.fileName));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        path = FromQString(
            QDir::toNativeSeparators(QFileInfo(dialog.selectedFiles().first()).absoluteFilePath()));
        return true;
    }

  private:
    // "description|patterns|...||" into the toolkit's "description (patterns)" entries.
    static QStringList NameFilters(const QString& filter) {
        const QStringList parts = filter.split(QLatin1Char('|'));
        QStringList filters;
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
            if (parts[i].isEmpty())
                break;
            QString patterns = parts[i + 1];
            patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
            filters << (parts[i] == patterns
                            ? patterns
                            : parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')'));
        }
        return filters;
    }
};

}  // namespace

namespace platform {
HWND ModalOwner(HWND main) {
    // The toolkit keeps the modal windows in a stack; the top one of the layer's is the
    // innermost modal dialog running over the main window.
    if (main == nullptr)
        return nullptr;
    const HWND modal = WindowFromWidget(QApplication::activeModalWidget());
    return modal != nullptr ? modal : main;
}

Prompts& SystemPrompts() {
    static ToolkitPrompts prompts;
    return prompts;
}
}  // namespace platform
