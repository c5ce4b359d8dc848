// The program's texts in the player's language: the translation that is built into the program
// for the locale's languages, and Qt's own texts where Qt's translations are installed.
#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>

#include <memory>

namespace aerolyre {

class Translations {
public:
    /// Loads the translations for locale's languages (QLocale::system() follows LANGUAGE,
    /// LC_ALL, LC_MESSAGES and LANG); for English, C and POSIX, and a language the program
    /// has no translation for, there is none and every text stays as the code writes it.
    explicit Translations(const QLocale& locale = QLocale::system());
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    /// Whether the program's own translation was loaded.
    bool Loaded() const { return FOwn != nullptr; }
    /// text in the player's language, or text itself (UTF-8) where there is no translation;
    /// works before the application object exists (for --help).
    QString Translate(const char* context, const char* text) const;
    /// Installs the translations into the application object, which must exist, so that
    /// tr() and the window's texts follow them; they stay installed while this object lives.
    void Install();

private:
    std::unique_ptr<QTranslator> FOwn;
    std::unique_ptr<QTranslator> FQt;
};

} // namespace aerolyre
