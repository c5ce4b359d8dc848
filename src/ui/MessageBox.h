// The program's message box: modal, one OK button, centred on the screen. Tests replace
// the presenter so that nothing modal blocks them.
#pragma once

#include <QString>

#include <functional>

namespace aerolyre {

class MessageBox {
public:
    enum class Kind {
        Plain, ///< no icon: confirmations
        Error, ///< an error icon: exceptions that reached the application
    };
    using Presenter = std::function<void(Kind kind, const QString& text)>;

    /// Shows text with no icon and returns when the user has closed the box.
    static void Show(const QString& text);
    /// Shows an error text and returns when the user has closed the box.
    static void ShowError(const QString& text);
    /// Replaces what shows the boxes; an empty presenter restores the modal QMessageBox.
    static void SetPresenter(Presenter presenter);
};

} // namespace aerolyre
