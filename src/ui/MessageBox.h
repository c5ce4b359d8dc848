// The program's message boxes, centred on the screen: modal ones with one OK button, a
// question with Save, Discard and Cancel, and an error notice that leaves the other windows
// usable. Tests replace the presenters so that nothing modal blocks them.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace aerolyre {

class MessageBox {
public:
    enum class Kind {
        Plain,  ///< no icon: confirmations
        Error,  ///< an error icon: exceptions that reached the application
        Notice, ///< an error icon, not modal: a failure that playing goes on through
    };
    enum class Answer { Save, Discard, Cancel };
    using Presenter = std::function<void(Kind kind, const QString& text)>;
    using Asker = std::function<Answer(const QString& text)>;

    /// Shows text with no icon and returns when the user has closed the box.
    static void Show(const QString& text);
    /// Shows an error text and returns when the user has closed the box.
    static void ShowError(const QString& text);
    /// Shows an error text in a window that blocks no window, below or above parent where the
    /// screen has room, and returns at once; it goes with parent. While one is up, a new text
    /// replaces its text instead of opening another.
    static void ShowNotice(const QString& text, QWidget* parent);
    /// Asks text with Save (the default), Discard and Cancel; closing the box is Cancel.
    static Answer AskSaveDiscardCancel(const QString& text);
    /// Replaces what shows the boxes; an empty presenter restores the QMessageBox.
    static void SetPresenter(Presenter presenter);
    /// Replaces what asks the question; an empty one restores the modal QMessageBox.
    static void SetAsker(Asker asker);
};

} // namespace aerolyre
