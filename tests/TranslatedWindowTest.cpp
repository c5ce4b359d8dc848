// The window in each language the program speaks: every text of the settings row and the
// Options button is translated once the translation is installed as main installs it.
#include "app/Translations.h"
#include "support/FormFixture.h"

#include <QAbstractButton>
#include <QLabel>

namespace aerolyre {

namespace {

// The texts of the window's labels and buttons, by object name.
std::map<QString, QString> ControlTexts(const QWidget& window) {
    std::map<QString, QString> texts;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        texts[label->objectName()] = label->text();
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        texts[button->objectName()] = button->text();
    }
    return texts;
}

class TranslatedWindow : public FormFixture {};

TEST_F(TranslatedWindow, NoControlTextIsLeftInEnglish) {
    const std::map<QString, QString> english = ControlTexts(*Form);
    Form.reset(); // one window on the service at a time
    ASSERT_EQ(english.at(QStringLiteral("BtnOptions")), QStringLiteral("Options"));
    ASSERT_GE(english.size(), 8u);
    for (const char* language : {"ja", "de", "fr", "es"}) {
        SCOPED_TRACE(language);
        Translations translations{QLocale(QString::fromLatin1(language))};
        ASSERT_TRUE(translations.Loaded());
        translations.Install();
        const TFormMain translated(ServiceInUse(), Table);
        const std::map<QString, QString> texts = ControlTexts(translated);
        ASSERT_EQ(texts.size(), english.size());
        for (const auto& [name, text] : english) {
            // CH, the channel, is written so on instruments in every language, and its label
            // has room for two letters.
            if (text.isEmpty() || name == QStringLiteral("Label5")) {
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
