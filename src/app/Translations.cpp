#include "app/Translations.h"

#include "base/PlatformLog.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace aerolyre {

namespace {

// The program's translations are built into it (translations/*.ts, cmake/Translations.cmake).
const QString OwnFolder = QStringLiteral(":/translations");

// The translator of file prefix "name_" for locale's languages in folder; null when there is
// none for them.
std::unique_ptr<QTranslator> TranslatorFor(const QLocale& locale, const QString& name,
                                           const QString& folder) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, name, QStringLiteral("_"), folder)) {
        return nullptr;
    }
    return translator;
}

} // namespace

Translations::Translations(const QLocale& locale) {
    // English is the code's own language: with English first (LANGUAGE=en:de) no later
    // language is looked for, and C or POSIX has none.
    const QStringList languages = locale.uiLanguages();
    if (languages.isEmpty() || languages.first().startsWith(QStringLiteral("en")) ||
        languages.first() == QStringLiteral("C")) {
        return;
    }
    FOwn = TranslatorFor(locale, QStringLiteral("aerolyre"), OwnFolder);
    if (FOwn == nullptr) {
        return; // a language the program does not speak: English, as written
    }
    // Qt's own texts (the buttons of its dialogs) where Qt's translations are installed; they
    // are a separate package, and without it those few texts stay English.
    FQt = TranslatorFor(locale, QStringLiteral("qtbase"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

Translations::~Translations() {
    if (QCoreApplication::instance() != nullptr) {
        for (QTranslator* translator : {FOwn.get(), FQt.get()}) {
            if (translator != nullptr) {
                QCoreApplication::removeTranslator(translator);
            }
        }
    }
}

QString Translations::Translate(const char* context, const char* text) const {
    if (FOwn != nullptr) {
        const QString translated = FOwn->translate(context, text);
        if (!translated.isEmpty()) {
            return translated;
        }
    }
    return QString::fromUtf8(text);
}

void Translations::Install() {
    for (QTranslator* translator : {FOwn.get(), FQt.get()}) {
        if (translator != nullptr && !QCoreApplication::installTranslator(translator)) {
            PlatformLog::Write("translations", "Qt did not take the translation " +
                                                   translator->filePath().toStdString());
        }
    }
}

} // namespace aerolyre
