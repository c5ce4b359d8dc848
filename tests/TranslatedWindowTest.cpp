// The window in each language the program speaks: every text of the settings row, the Options
// button and its menu's entries is translated once the translation is installed as main
// installs it.
#include "app/Translations.h"
#include "support/FormFixture.h"
#include "ui/Mnemonics.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QToolButton>

namespace aerolyre {

namespace {

// The texts of the window's labels and buttons, by object name, and of the Options menu's
// entries, by place.
std::map<QString, QString> ControlTexts(const QWidget& window) {
    std::map<QString, QString> texts;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        texts[label->objectName()] = label->text();
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        texts[button->objectName()] = button->text();
    }
    const auto* options = window.findChild<QToolButton*>(QStringLiteral("BtnOptions"));
    const auto* menu = options->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    int place = 0;
    for (const QAction* entry : menu->actions()) {
        texts[QStringLiteral("menu %1").arg(++place)] = WithoutMnemonic(entry->text());
    }
    // The Scale submenu's modes (the roots are note names, which stay).
    place = 0;
    for (const QAction* entry : menu->actions().at(1)->menu()->actions()) {
        if (entry->menu() == nullptr && !entry->isSeparator()) {
            texts[QStringLiteral("mode %1").arg(++place)] = WithoutMnemonic(entry->text());
        }
    }
    return texts;
}

// Words that are the language's own as they stand. CH, the channel, is written so on
// instruments everywhere, and its label has room for two letters; MPE and SoundFont are names.
QSet<QString> Kept(const std::string& language) {
    QSet<QString> kept{QStringLiteral("CH"), QStringLiteral("MPE"), QStringLiteral("SoundFont…")};
    if (language == "fr") {
        kept << QStringLiteral("Note") << QStringLiteral("Options") << QStringLiteral("blues");
    } else if (language == "es") {
        kept << QStringLiteral("blues");
    } else if (language == "de") {
        kept << QStringLiteral("Presets");
    }
    return kept;
}

class TranslatedWindow : public FormFixture {};

TEST_F(TranslatedWindow, NoControlTextIsLeftInEnglish) {
    const std::map<QString, QString> english = ControlTexts(*Form);
    Form.reset(); // one window on the service at a time
    ASSERT_EQ(english.at(QStringLiteral("BtnOptions")), QStringLiteral("Options"));
    ASSERT_EQ(english.at(QStringLiteral("menu 1")), QStringLiteral("Note labels"));
    ASSERT_EQ(english.at(QStringLiteral("menu 2")), QStringLiteral("Scale"));
    ASSERT_EQ(english.at(QStringLiteral("mode 2")), QStringLiteral("major"));
    for (const char* language : {"ja", "de", "fr", "es"}) {
        SCOPED_TRACE(language);
        Translations translations{QLocale(QString::fromLatin1(language))};
        ASSERT_TRUE(translations.Loaded());
        translations.Install();
        const TFormMain translated(ServiceInUse(), Table);
        const std::map<QString, QString> texts = ControlTexts(translated);
        ASSERT_EQ(texts.size(), english.size());
        for (const auto& [name, text] : english) {
            // A sign (the row's overflow button, »), not a word.
            if (text.isEmpty() || !text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) {
                continue;
            }
            const bool same = Kept(language).contains(text);
            if (same) {
                EXPECT_EQ(texts.at(name), text) << name.toStdString();
                continue;
            }
            EXPECT_NE(texts.at(name), text) << name.toStdString() << " stays English";
            EXPECT_FALSE(texts.at(name).isEmpty()) << name.toStdString();
        }
    }
    // Gone with the translations: English again.
    const TFormMain again(ServiceInUse(), Table);
    EXPECT_EQ(ControlTexts(again), english);
}

TEST(Translations, EnglishAndCLoadNone) {
    for (const char* name : {"C", "en_US", "en_GB", "it_IT"}) {
        EXPECT_FALSE(Translations(QLocale(QString::fromLatin1(name))).Loaded()) << name;
    }
    EXPECT_TRUE(Translations(QLocale(QStringLiteral("de_AT"))).Loaded());
}

} // namespace

} // namespace aerolyre
